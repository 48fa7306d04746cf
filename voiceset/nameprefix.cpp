/*
 * Builds the five-character prefixes by moving the key's characters around and filling up with
 * percent signs, so a key that leaves no room is refused rather than cut.
 */
#include "voiceset/nameprefix.h"

#include "settings/error.h"

using namespace Qt::Literals::StringLiterals;

namespace ivr {

namespace {

QString percentFill(const QString& nodeKey, int width)
{
    const qsizetype count = width - nodeKey.size();
    if (count < 0) {
        throw Error(u"The node key \"%1\" has %2 characters; a file name has room for at most %3."_s
                        .arg(nodeKey)
                        .arg(nodeKey.size())
                        .arg(width));
    }
    return QString(count, u'%');
}

QString digitsThenRootId(const QString& nodeKey)
{
    return nodeKey.mid(1) + nodeKey.left(1);
}

} // namespace

QString digitsFirstPrefix(const QString& nodeKey)
{
    const QString fill = percentFill(nodeKey, 5);
    return digitsThenRootId(nodeKey) + fill;
}

QString keyFirstPrefix(const QString& nodeKey)
{
    return nodeKey + percentFill(nodeKey, 5);
}

QString noDialPrefix(const QString& nodeKey)
{
    // The U takes one of the five places, so a five-character key that fits the other prefixes
    // throws here.
    const QString fill = percentFill(nodeKey, 4);
    return digitsThenRootId(nodeKey) + u'U' + fill;
}

} // namespace ivr
