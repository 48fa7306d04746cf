// Build tool: turns a UTF-8 language source into a language file in its Windows code page,
// through the same codec the program reads it with. Refuses text the code page cannot carry
// and values longer than the 254 bytes a lookup returns, naming the line.

#include "settings/codepage.h"

#include <QCoreApplication>
#include <QFile>
#include <QSaveFile>
#include <QStringList>
#include <cstdio>
#include <optional>

using namespace Qt::Literals::StringLiterals;

namespace {

constexpr qsizetype kLongestValueBytes = 253;

int fail(const QString& message)
{
    std::fprintf(stderr, "%s\n", qPrintable(message));
    return 1;
}

// The value of a key=value line, or nothing for comments, section lines and blank lines.
std::optional<QString> entryValue(const QString& line)
{
    const QString trimmed = line.trimmed();
    if (trimmed.isEmpty() || trimmed.startsWith(u';') || trimmed.startsWith(u'['))
        return std::nullopt;
    const qsizetype equals = trimmed.indexOf(u'=');
    if (equals < 0)
        return std::nullopt;
    return trimmed.mid(equals + 1).trimmed();
}

} // namespace

int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() != 4)
        return fail(
            u"usage: encodelanguage <source.ini> <output.lng> <code page: 936, 950 or 1252>"_s);

    const QString sourcePath = args.at(1);
    const QString outputPath = args.at(2);
    const std::optional<ivr::CodePage> codePage = ivr::codePageFromNumber(args.at(3).toInt());
    if (!codePage)
        return fail(u"unknown code page %1"_s.arg(args.at(3)));

    QFile source(sourcePath);
    if (!source.open(QIODevice::ReadOnly))
        return fail(u"cannot read %1: %2"_s.arg(sourcePath, source.errorString()));
    const QByteArray utf8 = source.readAll();
    const QString text = QString::fromUtf8(utf8);
    if (text.toUtf8() != utf8)
        return fail(u"%1 is not valid UTF-8"_s.arg(sourcePath));

    const QStringList lines = text.split(u'\n');
    for (qsizetype i = 0; i < lines.size(); ++i) {
        const QString& line = lines.at(i);
        const QByteArray encoded = ivr::encodeText(line, *codePage);
        if (ivr::decodeText(encoded, *codePage) != line)
            return fail(u"%1:%2: text that code page %3 cannot hold"_s.arg(sourcePath)
                            .arg(i + 1)
                            .arg(args.at(3)));
        if (const auto value = entryValue(line)) {
            const qsizetype bytes = ivr::encodeText(*value, *codePage).size();
            if (bytes > kLongestValueBytes)
                return fail(u"%1:%2: value of %3 bytes, at most %4 fit"_s.arg(sourcePath)
                                .arg(i + 1)
                                .arg(bytes)
                                .arg(kLongestValueBytes));
        }
    }

    QSaveFile output(outputPath);
    if (!output.open(QIODevice::WriteOnly))
        return fail(u"cannot write %1: %2"_s.arg(outputPath, output.errorString()));
    output.write(ivr::encodeText(text, *codePage));
    if (!output.commit())
        return fail(u"cannot write %1: %2"_s.arg(outputPath, output.errorString()));
    return 0;
}
