/*
 * Sets up a small library for call rehearsals inside a temporary program folder. The constructor
 * turns the template of model 0 into Lib/config.ini through fixtureSettings and copies four
 * delivered prompts into Lib/src, where promptMs measures them. The blocks of lines below have to
 * agree with each other: a key listed in one gets its prompt and operation from another.
 */
#include "support/calllibrary.h"

#include "settings/profilestore.h"
#include "voiceset/promptdescription.h"

#include <QByteArrayList>

using namespace Qt::Literals::StringLiterals;

namespace ivr::test {

namespace {

// Each line gives the keys below a menu: "12=1,2,3" makes 121, 122 and 123. Key 16 is listed here
// but has no line in choiceLines, which is what leaves it without an operation.
const QByteArray listLines = "1=1,2,3,4,5,6,7\n12=1,2,3\n2=1\n";
const QByteArray choiceLines = "[FileName]\n"
                               "1=welcome.mp3\n1_c0=G\n1_NoDial=1\n"
                               "11=sales.mp3\n11_c0=E\n11_c1=0\n11_c2=0\n"
                               "12=support.mp3\n12_c0=N\n"
                               "121_c0=R\n121_c1=0\n"
                               "122_c0=B\n"
                               "123_c0=Q\n123_c1=0\n"
                               "13_c0=F\n13_c1=2\n13_c2=0\n"
                               "14_c0=M\n14_c1=3\n14_c2=2\n"
                               "15=night.mp3\n15_c0=V\n15_c1=2\n"
                               "17=night.mp3\n17_c0=H\n17_c1=1\n17_c2=2\n17_NoDial=1\n"
                               "21_c0=B\n"
                               "L1_c0=R\nL1_c1=0\n"
                               "L2_c0=O\n"
                               "[NoDial]\n"
                               "1_c0=O\n"
                               "17_c0=R\n17_c1=0\n";
const QByteArray systemLines = "[SYS]\nWaitDialTime=2\noperErrCnt=1\n";

// The template of model 0 with the lines above in place of its day and night menus.
QByteArray fixtureSettings(const QByteArray& templateBytes)
{
    QByteArrayList lines;
    QByteArray section;
    for (QByteArray line : templateBytes.split('\n')) {
        if (line.endsWith('\r'))
            line.chop(1);
        if (line.startsWith('['))
            section = line;
        // The section matters, because "1=" in [FileName] names a prompt and is no list of keys.
        const bool menuList =
            section == "[ListView]" &&
            (line.startsWith("1=") || line.startsWith("12=") || line.startsWith("2="));
        if (menuList)
            continue;
        // systemLines brings its own [SYS] header, so the template's is skipped; the new values
        // then stand ahead of the template's lines of that section.
        if (line == "[SYS]") {
            lines << systemLines.trimmed().split('\n');
            continue;
        }
        lines << line;
        if (line == "[ListView]")
            lines << listLines.trimmed().split('\n');
    }
    // The choices go at the end under their own [FileName] and [NoDial] headers.
    return lines.join("\r\n") + "\r\n" + choiceLines.trimmed().replace("\n", "\r\n") + "\r\n";
}

} // namespace

CallLibrary::CallLibrary()
{
    ProfileStore::shared().clear();
    folder.writeFile(u"Lib/config.ini"_s,
                     fixtureSettings(folder.readFile(u"config/0/config.ini"_s)));
    for (const char* prompt : {"welcome.mp3", "sales.mp3", "support.mp3", "night.mp3"})
        folder.writeFile(u"Lib/src/"_s + QLatin1StringView(prompt),
                         folder.readFile(u"Default/src/"_s + QLatin1StringView(prompt)));
}

qint64 CallLibrary::promptMs(const QString& name) const
{
    // Gives -1 when the description has no duration.
    return describePromptFile(installation, folder.filePath(u"Lib/src/"_s + name), name)
        .durationMs.value_or(-1);
}

} // namespace ivr::test
