#include "voiceset/callscripts.h"

#include "catalogue/catalogue.h"
#include "catalogue/pbxmodels.h"
#include "editor/segmentconfig.h"
#include "files/mappedfile.h"
#include "settings/error.h"
#include "settings/language.h"
#include "voiceset/menusetmodel.h"
#include "voiceset/namemeaning.h"
#include "voiceset/openedlibraryplan.h"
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
};
using FileSources = QHash<QString, NamedFile>;

QString text(const Installation& installation, const char16_t* key, const QString& english)
{
    return textIn(installation, {rehearsalSection, QString::fromUtf16(key), english});
}

// The exchange's action for the first field of a node's code, as it reads it from the name.
CallAction actionOfCode(const QString& code)
{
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
    auto known = std::make_shared<QHash<QString, HeardSound>>();
    const QString toneFolder = installation.toneFolder();
    return [known, toneFolder](const CallSound& sound) {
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
    const NamedFile file = sources.value(fileName);
    return {file.path, file.shownName, toneKey};
}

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
        for (const DecodedNode& node : decoding.nodes) {
            if (node.key.size() == 1)
                script.roots << node.key;
            script.menus.insert(node.key, menuOf(node, script.texts));
            if (node.key.size() > 1) {
                const auto parent = script.menus.find(node.key.chopped(1));
                if (parent != script.menus.end())
                    parent->digits << node.key.right(1);
            }
        }
        if (!decoding.systemFileName.isEmpty()) {
            script.wrongKeyLimit = decoding.system.operErrCnt + 1;
            script.noDialWaitMs = qint64(decoding.system.waitDialTime + 1) * 1000;
        }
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
        const bool builtInPossible = node.rootClass == 1 || node.rootClass == 2;
        // Classes 2 and 3 hold settings by list position, not operations a caller meets.
        const bool byCode = node.rootClass != 2 && node.rootClass != 3;
        menu.handling = handlingOf(node, node.fileName, node.choices, false, byCode, texts);
        menu.handling.sound =
            soundOf(m_sources, node.fileName, builtInPossible ? node.key : QString());
        if (!node.noDialFileName.isEmpty()) {
            menu.noDial =
                handlingOf(node, node.noDialFileName, node.noDialChoices, true, true, texts);
            menu.noDial->sound = soundOf(m_sources, node.noDialFileName, QString());
        }
        return menu;
    }

    CallHandling handlingOf(const DecodedNode& node, const QString& fileName,
                            const OperationChoices& choices, bool noDial, bool byCode,
                            const CallTexts& texts) const
    {
        CallHandling handling;
        if (fileName.isEmpty() || choices.first.isEmpty()) {
            handling.words = texts.unknown;
            return handling;
        }
        handling.words =
            choiceWords(m_installation, m_values, node.key, node.rootClass, choices, noDial);
        handling.action = byCode ? actionOfCode(choices.first) : CallAction::Unknown;
        handling.takesNumber = byCode && (choices.first == u"G"_s || choices.first == u"M"_s);
        if (handling.action == CallAction::Unknown)
            handling.words += u". "_s + texts.unknown;
        return handling;
    }

    const Installation& m_installation;
    const TemplateValues& m_values;
    const FileSources& m_sources;
};

// The action of a multi-segment key: the five functions, then extensions and groups.
CallAction segmentKeyAction(int type, int value)
{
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
                         const FileSources& sources)
{
    CallScript script;
    script.texts = callTexts(installation);
    script.hear = listener(installation);
    const QStringList typeTexts = keyTypeTexts(installation);
    const QString segmentKeys = u"ABC"_s;
    for (int s = 0; s < SectionCount; ++s) {
        if (decoding.fileNames[s].isEmpty())
            continue;
        CallMenu menu;
        menu.key = segmentKeys.at(s);
        menu.path = LoadText(installation, u"frmMainMode1", QString::number(1001 + s));
        menu.handling.sound = soundOf(sources, decoding.fileNames[s], QString());
        menu.handling.action = CallAction::WaitForKey;
        menu.handling.words = script.texts.waitForKey;
        for (int j = 0; j < KeysPerSection && decoding.sectionHasKeys[s]; ++j) {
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
        script.menus.insert(menu.key, menu);
    }
    for (qsizetype i = 0; i + 1 < script.roots.size(); ++i) {
        CallMenu& menu = script.menus[script.roots[i]];
        const CallMenu& next = script.menus[script.roots[i + 1]];
        menu.noDial = CallHandling{CallSound(), CallAction::NextSegment,
                                   script.texts.nextSegment.arg(next.path), false, next.key};
    }
    return script;
}

int installedModelCount(const Installation& installation)
{
    return int(pbxModelNames(Settings(installation)).size());
}

} // namespace

CallTexts callTexts(const Installation& installation)
{
    CallTexts texts;
    texts.wrongKey = text(installation, u"2001", u"Wrong key %1"_s);
    texts.noWrongKeyRule =
        text(installation, u"2002", u"The library has no wrong-key prompt; the caller stays."_s);
    texts.exchangeNoDial =
        text(installation, u"2003", u"Nobody dials: the exchange's own handling."_s);
    texts.hungUp = text(installation, u"2004", u"The caller hangs up."_s);
    texts.unknown =
        text(installation, u"2005", u"The library does not say what the exchange does."_s);
    texts.number = text(installation, u"2006", u"Extension %1 is called."_s);
    texts.noPreviousMenu =
        text(installation, u"2007", u"There is no previous menu; the caller stays."_s);
    texts.waitForKey = text(installation, u"2008", u"Waits for a key"_s);
    texts.nextSegment = text(installation, u"2009", u"Nobody dials: %1 plays next."_s);
    return texts;
}

CallScript libraryCallScript(const Settings& settings, int libraryType)
{
    const Installation& installation = settings.installation();
    // What Make would write: every name, and the file each is copied from. The plan alone, not
    // its report: a prompt is read when a call reaches it, not every prompt of the library first.
    const VoiceSetPlan plan = openedLibraryPlan(settings, libraryType);
    if (!plan.setProblems.isEmpty())
        throw Error(plan.setProblems.join(u' '));
    QStringList names;
    FileSources sources;
    for (const VoiceSetEntry& entry : plan.entries) {
        if (entry.fileName.isEmpty())
            continue;
        names << entry.fileName;
        if (entry.isCopy())
            sources.insert(entry.fileName,
                           {entry.sourcePath, QFileInfo(entry.sourcePath).fileName()});
    }
    if (libraryType == LibraryType::MultiSegment) {
        SegmentConfig config(settings);
        config.load();
        return segmentScript(
            installation,
            decodeSegmentSet(names, config.modelIndex(), installedModelCount(installation)),
            sources);
    }
    const TemplateValues values = TemplateValues::ofLibrary(settings);
    return MenuScriptBuilder(installation, values, sources).build(decodeMenuSet(names, values));
}

CallScript voiceSetCallScript(const Installation& installation, const QString& folder,
                              std::optional<int> modelIndex)
{
    const QStringList names = voiceSetFileNames(folder);
    FileSources sources;
    for (const QString& name : names)
        sources.insert(name, {QDir(folder).filePath(name), name});
    const int modelCount = installedModelCount(installation);
    switch (voiceSetKind(names)) {
    case VoiceSetKind::Menu: {
        const MenuSetReading reading = readMenuSet(installation, names, modelIndex, modelCount);
        return MenuScriptBuilder(installation, reading.values, sources).build(reading.decoding);
    }
    case VoiceSetKind::Segment:
        return segmentScript(installation, decodeSegmentSet(names, modelIndex, modelCount),
                             sources);
    case VoiceSetKind::Unknown:
        break;
    }
    throw Error(u"%1 is not a voice file set: it holds neither a system file (Y...mp3) nor the "
                u"file A%%%%G%%.mp3."_s.arg(QDir::toNativeSeparators(folder)));
}

} // namespace ivr
