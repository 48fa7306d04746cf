/*
 * Turns the multi-segment configuration into an ordered list of files to write, and holds the
 * naming rules for those files. SegmentPlan checks the settings file and the output folder, then
 * adds the tone, the segment prompts and the key files, and measures the sources last. Problems
 * are recorded in the plan or its entries instead of ending the work, so one pass gathers them
 * all. The naming functions also serve the decoder, which reads such names back, so both
 * directions must change together.
 */
#include "voiceset/segmentplan.h"

#include "editor/segmentprompt.h"
#include "files/plainfilename.h"
#include "settings/conversions.h"
#include "settings/language.h"
#include "settings/profilestore.h"
#include "voiceset/outputfolderguard.h"
#include "voiceset/problemtext.h"
#include "voiceset/voicesetwriter.h"

#include <array>
#include <vector>

using namespace Qt::Literals::StringLiterals;

namespace ivr {

namespace {

// The names each segment is copied to, in writing order.
const std::array<std::vector<QString>, SegmentCount>& segmentFileNames()
{
    // The position in this array is the segment number, so the order must not change. The first
    // name of a segment is the one the decoder prefers, and the first eight characters must differ
    // between segments for segmentOfFile to tell them apart.
    static const std::array<std::vector<QString>, SegmentCount> names{{
        {u"A%%%%G%%.mp3"_s},
        {u"B%%%%G%%.mp3"_s},
        {u"C%%%%G%%.mp3"_s},
        {u"W03%%0%%.mp3"_s, u"W04%%0%%.mp3"_s},
        {u"W01%%0%%.mp3"_s, u"W02%%0%%.mp3"_s},
        {u"W00%%111.mp3"_s},
        {u"X10%%%%%.mp3"_s},
    }};
    return names;
}

QChar sectionLetter(int section)
{
    return QChar(u'A' + section);
}

// The segment's caption in the interface language; its number when the language file lacks it.
QString segmentCaption(const Installation& installation, int s)
{
    const QString caption = LoadText(installation, u"frmMainMode1", QString::number(1001 + s));
    return caption.isEmpty() ? QString::number(s + 1) : caption;
}

void addSegmentEntries(VoiceSetPlan& plan, const Installation& installation,
                       const SegmentConfig& config, int s)
{
    const SegmentState& segment = config.segment(s);
    // An unticked segment is treated like one without a prompt, even if a file name is still
    // stored for it.
    const QString name = segment.ticked ? segment.fileName.trimmed() : QString();
    if (name.isEmpty()) {
        // Segment 0 gets its file even without a prompt; the other segments are simply left out.
        if (s == 0)
            plan.entries << emptyEntry(installation, VoiceSetEntry::Kind::Segment,
                                       segmentFileNames()[0].front());
        return;
    }
    const QString folder = installation.ogmSourceFolder();
    for (const QString& fileName : segmentFileNames()[s]) {
        // Tested before the name is joined to the folder, so that a stored name with a path in it
        // cannot lead outside the prompt folder. The refusal is entered once per target name, so
        // segments 3 and 4 show it twice.
        if (!isPlainFileName(name)) {
            plan.entries << refusedCopyEntry(
                VoiceSetEntry::Kind::Segment, fileName,
                problemText(
                    installation, u"3107",
                    u"The prompt \"%1\" of \"%2\" is not a file name in the folder \"%3\"."_s)
                    .arg(name, segmentCaption(installation, s), folder));
            continue;
        }
        const QString found = findOgmPrompt(folder, name);
        // When the lookup finds nothing, the entry still gets the path where the prompt was
        // expected.
        plan.entries << copyEntry(installation, VoiceSetEntry::Kind::Segment, fileName,
                                  found.isEmpty() ? folder + u'/' + name : found);
    }
}

void addKeyEntry(VoiceSetPlan& plan, const Installation& installation, const KeyState& key, int k)
{
    if (key.type == 0)
        return;
    // An unresolved key gets no code, so its file name shows %%% while the entry's problem tells
    // the reason.
    const QString code = key.resolved() ? segmentKeyCode(key.type, key.value) : QString();
    VoiceSetEntry entry =
        emptyEntry(installation, VoiceSetEntry::Kind::Key, segmentKeyFileName(k, code));
    const QString digit = QString::number(k % KeysPerSection);
    const QString segment = segmentCaption(installation, k / KeysPerSection);
    // The order matters: an unknown type makes the value meaningless, and the code is empty in the
    // first two cases as well, so the general message must come last.
    if (key.type < 0) {
        entry.problem = problemText(installation, u"3108",
                                    u"The key type of key %1 of \"%2\" is unknown (stored as "
                                    u"\"%3\"); choose a key type and make again."_s)
                            .arg(digit, segment, key.unresolvedEntry);
    } else if (key.value < 0) {
        entry.problem = problemText(installation, u"3109",
                                    u"Key %1 of \"%2\" has no value selected (stored as \"%3\"); "
                                    u"choose a value and make again."_s)
                            .arg(digit, segment, key.unresolvedEntry);
    } else if (code.isEmpty()) {
        // Values are stored from 0 but told to the user from 1, so index 255 reads as 256.
        entry.problem =
            problemText(installation, u"3110",
                        u"The value %1 of key %2 of \"%3\" cannot be written into a file name."_s)
                .arg(QString::number(key.value + 1), digit, segment);
    }
    plan.entries << entry;
}

} // namespace

// The ranges are the limits of what three characters can hold: one decimal digit for type 1, a
// byte as a letter pair for type 2, and one digit of base 32 for types 3 and 4. Type 1 with index
// 7 gives EZ7. The decoder accepts a code only if this function rebuilds it exactly.
QString segmentKeyCode(int keyType, int valueIndex)
{
    switch (keyType) {
    case 1:
        return valueIndex >= 0 && valueIndex <= 9 ? u"EZ"_s + QString::number(valueIndex)
                                                  : QString();
    case 2:
        return valueIndex >= 0 && valueIndex <= 255
                   ? u"E"_s + LetterPair(static_cast<quint8>(valueIndex))
                   : QString();
    case 3:
    case 4:
        if (valueIndex < 0 || valueIndex > 31)
            return QString();
        return (keyType == 3 ? u"F0"_s : u"F2"_s) + CodeDigit(static_cast<qint16>(valueIndex));
    default:
        return QString();
    }
}

QStringList segmentPromptFileNames(int s)
{
    QStringList names;
    for (const QString& name : segmentFileNames()[s])
        names << name;
    return names;
}

int segmentOfFile(const QString& fileName)
{
    // The first eight characters tell the segment; what follows is the extension.
    const QStringView stem = QStringView(fileName).left(8);
    for (int s = 0; s < SegmentCount; ++s) {
        for (const QString& name : segmentFileNames()[s]) {
            if (QStringView(name).left(8) == stem)
                return s;
        }
    }
    return -1;
}

QString segmentKeyFileName(int k, const QString& code)
{
    // The placeholder keeps the name at its full length when there is no code. Key 12 with code
    // EZ5 becomes 2B%%%EZ5.mp3, without a code 2B%%%%%%.mp3.
    const QString shownCode = code.isEmpty() ? u"%%%"_s : code;
    return QString::number(k % KeysPerSection) + sectionLetter(k / KeysPerSection) + u"%%%"_s +
           shownCode + u".mp3"_s;
}

VoiceSetPlan SegmentPlan(const Installation& installation, const SegmentConfig& config)
{
    VoiceSetPlan plan;
    if (const QString problem = settingsFileProblem(installation); !problem.isEmpty())
        plan.setProblems << problem;
    plan.outputFolder = installation.ogmOutputFolder();
    plan.outputFolderProblem =
        outputFolderRefusal(plan.outputFolder, installation, installation.ogmSourceFolder(),
                            MakingLibrary::MultiSegment);
    // A refused folder is not searched for foreign files; the refusal already stops Make.
    if (plan.outputFolderProblem.isEmpty())
        plan.foreignFiles = foreignFiles(plan.outputFolder);
    if (installation.hasLibraryFolderName())
        plan.librarySettingsFile = installation.librarySettingsPath();
    plan.entries << toneEntry(installation);
    for (int s = 0; s < SegmentCount; ++s)
        addSegmentEntries(plan, installation, config, s);
    for (int section = 0; section < SectionCount; ++section) {
        // Keys of an unticked section stay in the configuration but write no files, even if they
        // are invalid.
        if (!config.segment(section).ticked)
            continue;
        for (int j = 0; j < KeysPerSection; ++j) {
            const int k = section * KeysPerSection + j;
            addKeyEntry(plan, installation, config.key(k), k);
        }
    }
    // Must follow the last added entry, since it works on the sources of the whole plan.
    if (const QString problem = measureSources(plan); !problem.isEmpty())
        plan.setProblems << problem;
    return plan;
}

VoiceSetPlan storedSegmentPlan(const Settings& settings)
{
    // Declared first so that it lasts until the function returns and covers both loading the
    // configuration and building the plan.
    const ProfileStore::ReadScope readScope;
    SegmentConfig config(settings);
    config.load();
    return SegmentPlan(settings.installation(), config);
}

} // namespace ivr
