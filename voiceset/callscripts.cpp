/*
 * Builds a CallScript, the table of menus that a rehearsed call walks through, from the file names
 * of a voice set. libraryCallScript() takes the names from the plan of a library,
 * voiceSetCallScript() from a folder; both also fill a FileSources table that says which file
 * stands behind a name. The names are decoded, and MenuScriptBuilder or segmentScript() turns the
 * decoding into menus with their words, actions and sounds. The menus hold only the paths of their
 * sounds: the script carries a function, made by listener(), that opens a file when it is asked
 * about it.
 */
#include "voiceset/callscripts.h"

#include "catalogue/catalogue.h"
#include "catalogue/pbxmodels.h"
#include "editor/segmentconfig.h"
#include "editor/systemsettings.h"
#include "files/mappedfile.h"
#include "settings/error.h"
#include "settings/language.h"
#include "voiceset/choicetable.h"
#include "voiceset/librarypreview.h"
#include "voiceset/menusetmodel.h"
#include "voiceset/namemeaning.h"
#include "voiceset/openedlibraryplan.h"
#include "voiceset/planreport.h"
#include "voiceset/promptdescription.h"
#include "voiceset/segmentsetdecoder.h"
#include "voiceset/voicesetimport.h"

#include <QDir>
#include <QFileInfo>
#include <memory>

using namespace Qt::Literals::StringLiterals;

namespace ivr {

namespace {

const QString rehearsalSection = u"frmRehearsal"_s;

// Where the exchange's file of each name comes from: a file to read, or "" for an empty file.
// The last column shows shownName.
struct NamedFile
{
    QString path;
    QString shownName;
    QString problem; // why Make cannot write it
};
using FileSources = QHash<QString, NamedFile>;

QString text(const Installation& installation, const char16_t* key, const QString& english)
{
    return textIn(installation, {rehearsalSection, QString::fromUtf16(key), english});
}

// The exchange's action for the first field of a node's code, as it reads it from the name.
CallAction actionOfCode(const QString& code)
{
    // Also keeps an empty code from front(), which needs at least one character.
    if (code.size() != 1)
        return CallAction::Unknown;
    switch (code.front().unicode()) {
    case u'G':
    case u'N':
    case u'H':
        return CallAction::WaitForKey;
    case u'M':
        return CallAction::WaitForNumber;
    case u'R':
        return CallAction::Replay;
    case u'B':
        return CallAction::Back;
    case u'E':
    case u'F':
    case u'O':
    case u'V':
    case u'Q':
        return CallAction::Leave;
    default:
        return CallAction::Unknown;
    }
}

// Reads what a sound's file holds the first time a caller gets to it.
std::function<HeardSound(const CallSound&)> listener(const Installation& installation)
{
    // Shared, since copying a std::function copies its lambda: every copy of the script then looks
    // in the same table.
    auto known = std::make_shared<QHash<QString, HeardSound>>();
    // Copied out so that the returned function holds no reference to the installation.
    const QString toneFolder = installation.toneFolder();
    return [known, toneFolder](const CallSound& sound) {
        // Results are kept by path, so a sound met again, as after a replay, is not mapped a
        // second time.
        if (const auto found = known->constFind(sound.path); found != known->cend())
            return *found;
        HeardSound heard;
        // Mapped, and only its headers read; a FIFO or a device is never opened (files/).
        const MappedFile file(sound.path);
        // A prompt that cannot be read is still a prompt, of no known length: Make and the
        // exchange would meet it, and the audio of the call refuses it by name.
        heard.heard = CallHeard::Prompt;
        if (file.isOpen()) {
            heard.heard = CallHeard::Nothing;
            if (!file.bytes().isEmpty()) {
                heard.lengthMs = promptDurationMs(file.bytes()).value_or(0);
                heard.heard = CallHeard::Prompt;
                if (!sound.toneKey.isEmpty()) {
                    // Only a sound with a toneKey is compared, byte for byte. The file is known to
                    // hold something here, so an empty tone cannot match it.
                    const MappedFile tone(toneFolder + u'/' + sound.toneKey + u".mp3"_s);
                    if (tone.bytes() == file.bytes())
                        heard.heard = CallHeard::BuiltIn;
                }
            }
        }
        known->insert(sound.path, heard);
        return heard;
    };
}

CallSound soundOf(const FileSources& sources, const QString& fileName, const QString& toneKey)
{
    // value() gives an empty NamedFile for a name not in the table, so such a sound has no path,
    // no shown name and no problem.
    const NamedFile file = sources.value(fileName);
    return {file.path, file.shownName, toneKey, file.problem};
}

// Turns the decoded nodes of a menu set into a script. It keeps references to its three arguments,
// which must outlive build(); the script takes none of these references along.
class MenuScriptBuilder
{
public:
    MenuScriptBuilder(const Installation& installation, const TemplateValues& values,
                      const FileSources& sources)
        : m_installation(installation), m_values(values), m_sources(sources)
    {
    }

    CallScript build(const MenuSetDecoding& decoding) const
    {
        CallScript script;
        script.texts = callTexts(m_installation);
        script.hear = listener(m_installation);
        // A parent has to come before its children in decoding.nodes: the child looks it up in
        // script.menus and adds its own last character to the parent's digits. A node "A12" thus
        // adds "2" to "A1"; a child whose parent is not there yet adds nothing.
        for (const DecodedNode& node : decoding.nodes) {
            // A call never arrives at the wrong-key prompts (class 1) or the system prompts
            // (class 2): the exchange plays them from other menus.
            if (node.key.size() == 1 && node.rootClass != 1 && node.rootClass != 2)
                script.roots << node.key;
            // Stored whatever the class, since the lookups of L1 and L2 below search this table
            // too.
            script.menus.insert(node.key, menuOf(node, script.texts));
            if (node.key.size() > 1) {
                const auto parent = script.menus.find(node.key.chopped(1));
                if (parent != script.menus.end())
                    parent->digits << node.key.right(1);
            }
        }
        // Both fields are one less than the value they mean: operErrCnt 2 gives a limit of 3, and
        // waitDialTime 5 gives 6000 ms. Without a system file the script keeps its defaults.
        if (!decoding.systemFileName.isEmpty()) {
            script.wrongKeyLimit = decoding.system.operErrCnt + 1;
            script.noDialWaitMs = qint64(decoding.system.waitDialTime + 1) * 1000;
        }
        script.largestExtension = seriesLimits(m_values).extMaxNum;
        // The exchange plays its wrong-key prompts from these two fixed nodes.
        if (script.menus.contains(u"L1"_s))
            script.wrongKeyMenu = u"L1"_s;
        if (script.menus.contains(u"L2"_s))
            script.tooManyWrongMenu = u"L2"_s;
        return script;
    }

private:
    CallMenu menuOf(const DecodedNode& node, const CallTexts& texts) const
    {
        CallMenu menu;
        menu.key = node.key;
        menu.path = nodePath(m_installation, m_values, node.key, node.rootClass);
        // Only these classes pass the node key on as toneKey, which lets the listener recognise a
        // built-in tone.
        const bool builtInPossible = node.rootClass == 1 || node.rootClass == 2;
        // Classes 2 and 3 hold settings by list position, not operations a caller meets.
        const bool byCode = node.rootClass != 2 && node.rootClass != 3;
        menu.handling = handlingOf(node, node.fileName, node.choices, false, byCode, texts);
        // Comes after handlingOf(), whose result replaces the whole handling and leaves the sound
        // unset.
        menu.handling.sound =
            soundOf(m_sources, node.fileName, builtInPossible ? node.key : QString());
        if (!node.noDialFileName.isEmpty()) {
            menu.noDial =
                handlingOf(node, node.noDialFileName, node.noDialChoices, true, true, texts);
            menu.noDial->sound = soundOf(m_sources, node.noDialFileName, QString());
        }
        return menu;
    }

    // Works out what happens after one file has played. The words come from the decoded choices
    // and the action from the first of them; what the name does not settle is said in the words.
    CallHandling handlingOf(const DecodedNode& node, const QString& fileName,
                            const OperationChoices& choices, bool noDial, bool byCode,
                            const CallTexts& texts) const
    {
        CallHandling handling;
        if (fileName.isEmpty()) {
            handling.words = texts.unknown;
            return handling;
        }
        // Every node name is five characters of node, then the code.
        const QString code = fileName.mid(5).chopped(4);
        // For A%%%%G%%.mp3 the code is "G%%": five characters go at the front and the four of
        // ".mp3" at the end. A name needs at least nine characters, since chopped() must not
        // remove more than there is. Without decoded choices the raw code is all that can be
        // shown.
        if (choices.first.isEmpty()) {
            handling.words = texts.unknownCode.arg(code);
            return handling;
        }
        handling.words =
            choiceWords(m_installation, m_values, node.key, node.rootClass, choices, noDial);
        // With byCode false the action is Unknown, so the raw code follows the wording below.
        handling.action = byCode ? actionOfCode(choices.first) : CallAction::Unknown;
        // "N" and "H" wait for a key as "G" does, but take no extension number.
        handling.takesNumber = byCode && (choices.first == u"G"_s || choices.first == u"M"_s);
        // "Number length: 0" takes a number of any length.
        handling.numberLength =
            chosenSeriesNumber(m_values, node.key, node.rootClass, choices, noDial, u"4115")
                .value_or(0);
        handling.repeats =
            chosenSeriesNumber(m_values, node.key, node.rootClass, choices, noDial, u"4117")
                .value_or(0);
        if (handling.action == CallAction::Unknown)
            handling.words += u". "_s + texts.unknownCode.arg(code);
        return handling;
    }

    const Installation& m_installation;
    const TemplateValues& m_values;
    const FileSources& m_sources;
};

// The action of a multi-segment key: the five functions, then extensions and groups.
CallAction segmentKeyAction(int type, int value)
{
    // Only type 1 holds functions. Its values 1 to 3 act inside the menus; its other values, like
    // the other types, leave them.
    if (type != 1)
        return CallAction::Leave;
    switch (value) {
    case 1:
        return CallAction::Replay;
    case 2:
        return CallAction::Back;
    case 3:
        return CallAction::WaitForNumber;
    default:
        return CallAction::Leave;
    }
}

// The greeting and the second and third menus, each with its ten keys. A caller who dials
// nothing hears the next of them, in order.
CallScript segmentScript(const Installation& installation, const SegmentSetDecoding& decoding,
                         const FileSources& sources, qint64 noDialWaitMs)
{
    CallScript script;
    script.texts = callTexts(installation);
    script.hear = listener(installation);
    script.noDialWaitMs = noDialWaitMs;
    const QStringList typeTexts = keyTypeTexts(installation);
    // One letter for each section: at(s) below needs SectionCount to be no more than 3.
    const QString segmentKeys = u"ABC"_s;
    for (int s = 0; s < SectionCount; ++s) {
        // A section without a file gets no menu, and its neighbours are linked to each other
        // further down: with A and C alone, A leads to C.
        if (decoding.fileNames[s].isEmpty())
            continue;
        CallMenu menu;
        menu.key = segmentKeys.at(s);
        menu.path = LoadText(installation, u"frmMainMode1", QString::number(1001 + s));
        menu.handling.sound = soundOf(sources, decoding.fileNames[s], QString());
        menu.handling.action = CallAction::WaitForKey;
        menu.handling.words = script.texts.waitForKey;
        for (int j = 0; j < KeysPerSection && decoding.sectionHasKeys[s]; ++j) {
            // The decoding holds the keys of the sections in one row. With ten keys per section,
            // key 4 of the second section (s = 1) is entry 14.
            const int k = s * KeysPerSection + j;
            const int type = decoding.keyTypes[k];
            if (type <= 0)
                continue;
            CallMenu key;
            key.key = menu.key + QString::number(j);
            key.path = menu.path + u'\\' +
                       LoadText(installation, u"frmMainMode1", QString::number(1010 + j));
            key.handling.action = segmentKeyAction(type, decoding.keyValues[k]);
            key.handling.takesNumber = key.handling.action == CallAction::WaitForNumber;
            key.handling.words =
                typeTexts.value(type) + u", "_s +
                keyValueTexts(installation, type, decoding.modelIndex).value(decoding.keyValues[k]);
            menu.digits << QString::number(j);
            script.menus.insert(key.key, key);
        }
        script.roots << menu.key;
        // Stored only now, because the table takes a copy and the digits were still growing in the
        // loop.
        script.menus.insert(menu.key, menu);
    }
    // Runs once the menus are stored. Both keys are in the table, so [] adds nothing and the first
    // reference stays valid. The last root gets no noDial, and with one root or none the loop does
    // not run.
    for (qsizetype i = 0; i + 1 < script.roots.size(); ++i) {
        CallMenu& menu = script.menus[script.roots[i]];
        const CallMenu& next = script.menus[script.roots[i + 1]];
        CallHandling nextSegment;
        nextSegment.action = CallAction::NextSegment;
        nextSegment.words = script.texts.nextSegment.arg(next.path);
        nextSegment.nextMenu = next.key;
        menu.noDial = nextSegment;
    }
    return script;
}

// A multi-segment set names no wait, so the exchange waits as its system page says: the
// library's, or the page's default of 6 s for a set alone.
qint64 segmentNoDialWaitMs(std::optional<std::reference_wrapper<const Settings>> settings)
{
    int shownSeconds = 6;
    if (settings) {
        // A negative position keeps the 6 s; position 0 means 1 s.
        const int position = LoadSystemSettings(*settings).waitDialTime;
        if (position >= 0)
            shownSeconds = position + 1;
    }
    return shownSeconds * qint64(1000);
}

int installedModelCount(const Installation& installation)
{
    return int(pbxModelNames(Settings(installation)).size());
}

} // namespace

CallTexts callTexts(const Installation& installation)
{
    // The texts are read once and travel with the script. Their placeholders are left for the
    // place of use, as handlingOf() fills %1 of unknownCode with the code.
    CallTexts texts;
    texts.wrongKey = text(installation, u"2001", u"Wrong key %1"_s);
    texts.noWrongKeyRule =
        text(installation, u"2002", u"The library has no wrong-key prompt; the caller stays."_s);
    texts.exchangeNoDial =
        text(installation, u"2003", u"Nobody dials: the exchange's own handling."_s);
    texts.hungUp = text(installation, u"2004", u"The caller hangs up."_s);
    texts.unknown =
        text(installation, u"2005", u"The library does not say what the exchange does."_s);
    texts.unknownCode =
        text(installation, u"2015",
             u"The library does not say what the exchange does with the code %1."_s);
    texts.number = text(installation, u"2006", u"Extension %1 is called."_s);
    texts.noPreviousMenu =
        text(installation, u"2007", u"There is no previous menu; the caller stays."_s);
    texts.waitForKey = text(installation, u"2008", u"Waits for a key"_s);
    texts.nextSegment = text(installation, u"2009", u"Nobody dials: %1 plays next."_s);
    texts.numberLength =
        text(installation, u"2016", u"%1 has %2 digits; this menu takes numbers of %3."_s);
    texts.aboveLargest = text(installation, u"2017",
                              u"%1 is above the largest extension number %2 of the system page."_s);
    texts.lastRepeat = text(installation, u"2018",
                            u"The menu has played again as often as chosen (%1); the library does "
                            u"not say what the exchange does after the last repeat."_s);
    return texts;
}

CallScript libraryCallScript(const Settings& settings, int libraryType)
{
    const Installation& installation = settings.installation();
    // What Make would write: every name, and the file each is copied from. The plan alone, not
    // its report: a prompt is read when a call reaches it, not every prompt of the library first.
    const VoiceSetPlan plan = openedLibraryPlan(settings, libraryType);
    // Problems of the whole set end here as an Error. Those that planProblems() finds do not stop
    // the rehearsal; they go into script.problems.
    if (!plan.setProblems.isEmpty())
        throw Error(plan.setProblems.join(u' '));
    const QStringList problems = planProblems(plan);
    QStringList names;
    FileSources sources;
    QHash<QString, NameOwner> owners;
    for (const VoiceSetEntry& entry : plan.entries) {
        if (entry.fileName.isEmpty())
            continue;
        names << entry.fileName;
        // Tells decodeMenuSet() from the plan which node a name belongs to and whether it is that
        // node's no-dial file.
        if (entry.kind == VoiceSetEntry::Kind::Menu || entry.kind == VoiceSetEntry::Kind::NoDial)
            owners.insert(entry.fileName,
                          {entry.nodeKey, entry.kind == VoiceSetEntry::Kind::NoDial});
        // An entry that is neither a copy nor a problem is left out, and soundOf() then gives an
        // empty path. One that is both keeps its source path beside the problem.
        if (entry.isCopy() || !entry.problem.isEmpty())
            sources.insert(entry.fileName, {entry.isCopy() ? entry.sourcePath : QString(),
                                            QFileInfo(entry.sourcePath).fileName(), entry.problem});
    }
    if (libraryType == LibraryType::MultiSegment) {
        SegmentConfig config(settings);
        config.load();
        CallScript script = segmentScript(
            installation,
            decodeSegmentSet(names, config.modelIndex(), installedModelCount(installation)),
            sources, segmentNoDialWaitMs(settings));
        script.problems = problems;
        return script;
    }
    const TemplateValues values = TemplateValues::ofLibrary(settings);
    CallScript script = MenuScriptBuilder(installation, values, sources)
                            .build(decodeMenuSet(names, values, owners));
    script.problems = problems;
    return script;
}

CallScript voiceSetCallScript(const Installation& installation, const QString& folder,
                              std::optional<int> modelIndex)
{
    const QStringList names = voiceSetFileNames(folder);
    FileSources sources;
    for (const QString& name : names)
        sources.insert(name, {QDir(folder).filePath(name), name, QString()});
    const int modelCount = installedModelCount(installation);
    switch (voiceSetKind(names)) {
    case VoiceSetKind::Menu: {
        // Kept in a variable because the builder refers to reading.values while it builds.
        const MenuSetReading reading = readMenuSet(installation, names, modelIndex, modelCount);
        return MenuScriptBuilder(installation, reading.values, sources).build(reading.decoding);
    }
    case VoiceSetKind::Segment:
        return segmentScript(installation, decodeSegmentSet(names, modelIndex, modelCount), sources,
                             segmentNoDialWaitMs(std::nullopt));
    case VoiceSetKind::Unknown:
        break;
    }
    // Reached when the kind is Unknown. arg() replaces %1 alone, as no digit follows the other
    // percent signs.
    throw Error(u"%1 is not a voice file set: it holds neither a system file (Y...mp3) nor the "
                u"file A%%%%G%%.mp3."_s.arg(QDir::toNativeSeparators(folder)));
}

} // namespace ivr
