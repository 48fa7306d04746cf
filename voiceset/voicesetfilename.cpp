#include "voiceset/voicesetfilename.h"

#include <QRegularExpression>

using namespace Qt::Literals::StringLiterals;

namespace ivr {

namespace {

// A root id is one character; the delivered templates use digits and capital letters, and
// nothing else is taken for one here. Codes are made of operation codes, list positions,
// CodeDigit, LetterPair and HexLetter characters and the "%" fill.
constexpr auto rootId = "[0-9A-Za-z]";
constexpr auto codeCharacters = "[0-9A-Za-z%@-]";

bool matchesWhole(const QRegularExpression& pattern, const QString& text)
{
    return pattern.match(text).hasMatch();
}

// The five characters in front of a node's code: digits-first (12A%%), key-first (A12%%) or
// no-dial (12AU%), each filled up with "%".
bool isNamePrefix(const QString& prefix)
{
    static const QRegularExpression shapes(
        u"^(?:[0-9]*%1%*|%1[0-9]*%*|[0-9]*%1U%*)$"_s.arg(QLatin1StringView(rootId)));
    return prefix.size() == 5 && matchesWhole(shapes, prefix);
}

} // namespace

bool isVoiceSetFileName(const QString& fileName)
{
    if (fileName == u"SFTONE.wav"_s)
        return true;
    if (!fileName.endsWith(u".mp3"_s))
        return false;
    const QString base = fileName.chopped(4);
    // "Y" and seven fields, a list without a selection writing "-1".
    static const QRegularExpression system(u"^Y%1{7,}$"_s.arg(QLatin1StringView(codeCharacters)));
    // "U0" to "U4", four HexLetters, "%%".
    static const QRegularExpression extension(u"^U[0-4][@A-O]{4}%%$"_s);
    static const QRegularExpression code(u"^%1{3,}$"_s.arg(QLatin1StringView(codeCharacters)));
    if (matchesWhole(system, base) || matchesWhole(extension, base))
        return true;
    return isNamePrefix(base.left(5)) && matchesWhole(code, base.mid(5));
}

} // namespace ivr
