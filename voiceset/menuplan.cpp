/*
 * Plans the output files of a menu-tree library without writing any of them. BuildMenuPlan checks
 * the settings file and the output folder, then appends the tone file, the files of each node, the
 * system file and the group and ring files, and measures the sources last. MenuPlanner names the
 * node files from the stored choices and decides whether each is a copy, an empty file or not made
 * at all. Errors thrown while naming a file are caught close to it and become entries with a
 * problem, so one bad node does not hide the others.
 */
#include "voiceset/menuplan.h"

#include "files/plainfilename.h"
#include "settings/conversions.h"
#include "settings/error.h"
#include "settings/profilestore.h"
#include "voiceset/extensionfilenames.h"
#include "voiceset/nameprefix.h"
#include "voiceset/nodecode.h"
#include "voiceset/outputfolderguard.h"
#include "voiceset/problemtext.h"
#include "voiceset/systemfilename.h"
#include "voiceset/voicesetwriter.h"

#include <QHash>
#include <optional>

using namespace Qt::Literals::StringLiterals;

namespace ivr {

namespace {

using Kind = VoiceSetEntry::Kind;

const QString fileNameSection = u"FileName"_s;
const QString noDialSection = u"NoDial"_s;
const QString mp3 = u".mp3"_s;

// Where one kind of file of a node could not be named or found.
VoiceSetEntry problemEntry(Kind kind, const QString& nodeKey, const QString& description)
{
    VoiceSetEntry entry;
    entry.kind = kind;
    entry.nodeKey = nodeKey;
    entry.problem = description;
    return entry;
}

// A later choice is only read when the earlier ones make it count: the code never looks at a
// second choice without a first, nor at a third without a second.
OperationChoices readChoices(const Settings& settings, const QString& section, const QString& key)
{
    OperationChoices choices;
    choices.first = settings.ReadLibraryValue(section, key + u"_c0"_s, QString());
    if (choices.first.isEmpty())
        return choices;
    choices.second = settings.ReadLibraryValue(section, key + u"_c1"_s, QString());
    if (choices.second.isEmpty())
        return choices;
    choices.third = settings.ReadLibraryValue(section, key + u"_c2"_s, QString());
    return choices;
}

// The returned function keeps a reference to settings, so it must not be used after settings is
// gone.
OperLookup operLookup(const Settings& settings)
{
    return [&settings](const QString& key) {
        return settings.ReadLibraryValue(u"Oper"_s, key, QString());
    };
}

// Decides how a menu file's prefix is built: classes 0 and 3 put the digits before the root id,
// the others start with the key as it is.
bool isDigitsFirstClass(int rootClass)
{
    return rootClass == 0 || rootClass == 3;
}

class MenuPlanner
{
public:
    // The two folder listings are built from members initialised before them, so m_sourceFolder
    // and m_installation must stay declared ahead of them.
    MenuPlanner(const Settings& settings, const MenuMakeInputs& inputs)
        : m_settings(settings), m_installation(settings.installation()),
          m_sourceFolder(inputs.shown.sourceFolder), m_sourceFiles(m_sourceFolder),
          m_toneFiles(m_installation.toneFolder())
    {
    }

    void addNode(const QString& key, QList<VoiceSetEntry>& entries)
    {
        // The menu file and the no-dial file have separate try blocks, so a node whose menu file
        // cannot be named still gets its no-dial file planned, and both problems are reported.
        try {
            if (std::optional<VoiceSetEntry> menu = menuEntry(key))
                entries.append(ofNode(key, *menu));
        } catch (const Error& error) {
            entries.append(problemEntry(Kind::Menu, key, describe(key, error)));
        }
        try {
            if (std::optional<VoiceSetEntry> noDial = noDialEntry(key))
                entries.append(ofNode(key, *noDial));
        } catch (const Error& error) {
            entries.append(problemEntry(Kind::NoDial, key, describe(key, error)));
        }
    }

private:
    QString describe(const QString& key, const QString& problem) const
    {
        return problemText(m_installation, u"3103", u"Node %1: %2"_s).arg(key, problem);
    }
    QString describe(const QString& key, const Error& error) const
    {
        return describe(key, error.description());
    }
    VoiceSetEntry ofNode(const QString& key, VoiceSetEntry entry) const
    {
        // The helpers that build entries know nothing of nodes, so the key is filled in here and
        // any problem text is given the node's name.
        entry.nodeKey = key;
        if (!entry.problem.isEmpty())
            entry.problem = describe(key, entry.problem);
        return entry;
    }

    std::optional<VoiceSetEntry> menuEntry(const QString& key)
    {
        const int rootClass = ByteNumber(rootClassText(key.left(1)));
        const QString prompt = m_settings.ReadLibraryValue(fileNameSection, key, QString());
        const bool isRoot = key.size() <= 1;
        const QString prefix =
            isDigitsFirstClass(rootClass) ? digitsFirstPrefix(key) : keyFirstPrefix(key);
        // Roots of the key-first classes have no menu file, even when a prompt is stored for them.
        if (!isDigitsFirstClass(rootClass) && isRoot)
            return std::nullopt;
        // The code is worked out before the kind of entry is chosen, because for a root without a
        // prompt its first letter decides whether there is a file at all.
        const QString code = NodeCode(key, rootClass, readChoices(m_settings, fileNameSection, key),
                                      operLookup(m_settings));
        const QString fileName = prefix + code + mp3;

        VoiceSetEntry entry;
        // A stored prompt wins. Without one, classes 1 and 2 copy the tone file named after the
        // key, so key "A12" takes "A12.mp3" from the tone folder. In the other classes a node
        // below the root gets an empty file, and a root gets one only when its code starts with E
        // or F; with any other code the root has no file.
        if (!prompt.isEmpty())
            entry = promptEntry(Kind::Menu, fileName, prompt);
        else if (rootClass == 1 || rootClass == 2)
            entry = copyEntry(m_installation, Kind::Menu, fileName, m_toneFiles, key + mp3);
        else if (!isRoot || code.startsWith(u'E') || code.startsWith(u'F'))
            entry = emptyEntry(m_installation, Kind::Menu, fileName);
        else
            return std::nullopt;
        return entry;
    }

    // The settings file does not change while a plan is made, so each root's class is read once.
    QString rootClassText(const QString& rootId)
    {
        auto known = m_rootClassTexts.constFind(rootId);
        if (known == m_rootClassTexts.cend()) {
            known = m_rootClassTexts.insert(
                rootId, m_settings.ReadLibraryValue(u"ListView"_s, u"class"_s + rootId, u"0"_s));
        }
        return *known;
    }

    std::optional<VoiceSetEntry> noDialEntry(const QString& key) const
    {
        const QString noDialSwitch =
            m_settings.ReadLibraryValue(fileNameSection, key + u"_NoDial"_s, u"0"_s);
        // The switch defaults to "0", so a node has a no-dial file only where the settings turn it
        // on with 1.
        if (ByteNumber(noDialSwitch) != 1)
            return std::nullopt;
        const QString fileName =
            noDialPrefix(key) +
            NoDialCode(readChoices(m_settings, noDialSection, key), operLookup(m_settings)) + mp3;
        const QString prompt = m_settings.ReadLibraryValue(noDialSection, key, QString());
        // Without a prompt an empty file is still planned, since its name alone carries the
        // no-dial choices.
        return prompt.isEmpty() ? emptyEntry(m_installation, Kind::NoDial, fileName)
                                : promptEntry(Kind::NoDial, fileName, prompt);
    }

    // A prompt name from the settings file is joined to the source folder only when it names a
    // file directly inside it; a hand-edited "../x" would copy any file into the set.
    VoiceSetEntry promptEntry(Kind kind, const QString& fileName, const QString& prompt) const
    {
        if (isPlainFileName(prompt))
            return copyEntry(m_installation, kind, fileName, m_sourceFiles, prompt);
        // The refused entry keeps the file name it would have had, so the report can show which
        // file is affected.
        return refusedCopyEntry(
            kind, fileName,
            problemText(m_installation, u"3104",
                        u"The prompt \"%1\" is not a file name in the source folder \"%2\"."_s)
                .arg(prompt, m_sourceFolder));
    }

    // Both references point into the caller's settings, which must outlive the planner.
    const Settings& m_settings;
    const Installation& m_installation;
    QString m_sourceFolder;
    // Each folder is listed once per plan, not looked up once per node.
    FolderListing m_sourceFiles;
    FolderListing m_toneFiles;
    QHash<QString, QString> m_rootClassTexts;
};

VoiceSetEntry systemEntry(const Installation& installation, const SystemSettingsState& shown)
{
    // A value that cannot be put into the name becomes an entry with a problem and no node key,
    // and planning goes on to the extension files.
    try {
        return emptyEntry(installation, Kind::System, SystemFileName(shown));
    } catch (const Error& error) {
        return problemEntry(
            Kind::System, QString(),
            problemText(installation, u"3105", u"System file: %1"_s).arg(error.description()));
    }
}

QString sysValue(const Settings& settings, const QString& key)
{
    return settings.ReadLibraryValue(u"SYS"_s, key, u"03"_s);
}

// Adds nothing unless the model index is 2. An index that cannot be read gives a single problem
// entry of the group kind, and no ring files are planned after it.
void addExtensionEntries(const Settings& settings, QList<VoiceSetEntry>& entries)
{
    try {
        if (menuModelIndex(settings) != 2)
            return;
    } catch (const Error& error) {
        entries.append(problemEntry(Kind::Group, QString(), error.description()));
        return;
    }
    const Installation& installation = settings.installation();
    entries.append(emptyEntry(
        installation, Kind::Group,
        GroupFileName(sysValue(settings, u"extGroup0"_s), sysValue(settings, u"extGroup1"_s))));
    for (int line = 1; line <= 4; ++line) {
        const QString index = QString::number(line - 1);
        entries.append(emptyEntry(installation, Kind::Ring,
                                  RingFileName(line, sysValue(settings, u"coRingExt0"_s + index),
                                               sysValue(settings, u"coRingExt1"_s + index))));
    }
}

} // namespace

qint16 menuModelIndex(const Settings& settings)
{
    const QString text = settings.ReadLibraryValue(u"PbxType"_s, u"jx"_s, u"0"_s);
    bool isNumber = false;
    text.trimmed().toDouble(&isNumber);
    // Tested before the conversion so that the error can name the key, its value and the settings
    // file. Blanks around the number are allowed by this test.
    if (!isNumber) {
        const Installation& installation = settings.installation();
        throw Error(
            problemText(installation, u"3106",
                        u"The model index jx = \"%1\" in [PbxType] of %2 is not a number."_s)
                .arg(text, installation.librarySettingsPath()));
    }
    return WholeNumber(text);
}

VoiceSetPlan BuildMenuPlan(const Settings& settings, const MenuMakeInputs& inputs)
{
    // Stays alive until the return, so every settings read below, the planner's included, falls
    // inside it.
    const ProfileStore::ReadScope readScope;
    MenuPlanner planner(settings, inputs);
    VoiceSetPlan plan;
    if (const QString problem = settingsFileProblem(settings.installation()); !problem.isEmpty())
        plan.setProblems << problem;
    // The trimmed path is the one checked and the one stored in the plan, so both mean the same
    // folder.
    plan.outputFolder = inputs.shown.outputFolder.trimmed();
    plan.outputFolderProblem =
        outputFolderRefusal(plan.outputFolder, settings.installation(), inputs.shown.sourceFolder,
                            MakingLibrary::MenuTree);
    // A refused output folder is not searched for foreign files; the list then stays empty.
    if (plan.outputFolderProblem.isEmpty())
        plan.foreignFiles = foreignFiles(plan.outputFolder);

    if (settings.installation().hasLibraryFolderName())
        plan.librarySettingsFile = settings.installation().librarySettingsPath();
    // The order of the entries matters to the caller: Make stops at the first problem, so it also
    // decides which one is reported.
    plan.entries.append(toneEntry(settings.installation()));
    for (const QString& key : inputs.nodeKeys)
        planner.addNode(key, plan.entries);
    plan.entries.append(systemEntry(settings.installation(), inputs.shown));
    addExtensionEntries(settings, plan.entries);
    // Has to come after the last entry is appended, because it works on the plan as a whole.
    if (const QString problem = measureSources(plan); !problem.isEmpty())
        plan.setProblems << problem;
    return plan;
}

} // namespace ivr
