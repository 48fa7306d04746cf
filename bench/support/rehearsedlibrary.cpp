/*
 * Turns the generated settings into a library that can be called: it reads the file back, adds
 * operation entries, derives the menu keys from the child lists and gives each key a prompt file
 * and a choice entry. deepestPaths() cuts the digits to dial out of a script's keys.
 */
#include "support/rehearsedlibrary.h"

#include <QByteArrayList>
#include <QFile>
#include <cstdlib>

using namespace Qt::Literals::StringLiterals;

namespace ivr::bench {

namespace {

void writeFile(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(bytes) != bytes.size())
        std::abort();
}

// 1.4 s of MPEG-2.5 layer III frames at 8 kHz, 32 kbit/s, mono.
QByteArray promptBytes()
{
    // At 8 kHz a frame of 576 samples lasts 72 ms, which at 32 kbit/s is 288 bytes; 20 frames make
    // 1.44 s.
    QByteArray frame(288, '\0');
    frame[0] = char(0xFF);
    frame[1] = char(0xE3);
    frame[2] = char(0x48);
    frame[3] = char(0xC4);
    return frame.repeated(20);
}

} // namespace

RehearsedLibrary::RehearsedLibrary()
{
    QFile file(library.settingsPath());
    if (!file.open(QIODevice::ReadOnly))
        std::abort();
    QByteArray settings = file.readAll();
    settings.replace("[ListView]\r\n", "[ListView]\r\ncode1=G,E\r\n");
    // [FileName] has to come last, since the choices are appended to the end of this text.
    settings += "[Oper]\r\nG=4112\r\n[SYS]\r\nWaitDialTime=2\r\n[FileName]\r\n";
    const QByteArray prompt = promptBytes();
    QByteArrayList keys{"1"};
    for (const QByteArray& line : settings.split('\n')) {
        const qsizetype equals = line.indexOf('=');
        const QByteArray key = line.left(equals);
        // Only child lists start with 1: "10=0,1" yields 100 and 101, while the class1 and code1
        // lines are passed over.
        if (equals > 0 && !key.isEmpty() && key.front() == '1') {
            for (const QByteArray& digit : line.mid(equals + 1).trimmed().split(','))
                keys << key + digit;
        }
    }
    QByteArray choices;
    for (const QByteArray& key : keys) {
        choices += key + "=" + key + ".mp3\r\n" + key + "_c0=G\r\n";
        writeFile(library.installation().libraryFolder(u"lib"_s) + u"/src/"_s +
                      QString::fromLatin1(key) + u".mp3"_s,
                  prompt);
    }
    writeFile(library.settingsPath(), settings + choices);
}

const RehearsedLibrary& RehearsedLibrary::shared()
{
    static const RehearsedLibrary instance;
    return instance;
}

QStringList RehearsedLibrary::deepestPaths(const CallScript& script)
{
    QStringList paths;
    for (const QString& key : script.menus.keys()) {
        // Five characters are the root and four digits, so 10234 becomes 0234.
        if (key.size() == 5)
            paths << key.mid(1);
    }
    return paths;
}

} // namespace ivr::bench
