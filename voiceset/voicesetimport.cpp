#include "voiceset/voicesetimport.h"

#include "catalogue/catalogue.h"
#include "catalogue/libraryfolders.h"
#include "catalogue/libraryname.h"
#include "catalogue/librarystaging.h"
#include "catalogue/pbxmodels.h"
#include "editor/otherparameters.h"
#include "editor/segmentconfig.h"
#include "files/newfile.h"
#include "files/regularfile.h"
#include "files/samefilebytes.h"
#include "settings/error.h"
#include "settings/language.h"
#include "settings/settings.h"
#include "voiceset/filecopy.h"
#include "voiceset/menusetmodel.h"
#include "voiceset/namemeaning.h"
#include "voiceset/segmentsetdecoder.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <filesystem>
#include <functional>
#include <system_error>

using namespace Qt::Literals::StringLiterals;

namespace ivr {

namespace {

QString nativePath(const QString& path)
{
    return QDir::toNativeSeparators(path);
}

// A value the new library's settings file did not take would make another library than the
// folder says; the import stops instead.
void requireStored(bool taken)
{
    if (!taken)
        throw Error(u"A value could not be stored in the settings file of the new library."_s);
}

bool sameBytes(const QString& a, const QString& b)
{
    const QFileInfo first(a);
    const QFileInfo second(b);
    if (!first.isFile() || !second.isFile() || first.size() != second.size())
        return false;
    const std::optional<bool> same = sameFileBytes(a, b);
    if (!same)
        throw Error(u"The file %1 could not be read."_s.arg(nativePath(a)));
    return *same;
}

// Copies a regular file into a new one piece by piece: a long prompt costs no more memory than a
// short one, and a FIFO or device put in its place is refused unopened.
bool copyInto(const QString& sourcePath, QIODevice& target)
{
    const RegularFile source(sourcePath);
    if (!source.isOpen())
        return false;
    constexpr qint64 piece = 256 * 1024;
    QByteArray buffer(piece, Qt::Uninitialized);
    for (qint64 at = 0;; at += piece) {
        const qint64 got = source.readAt(buffer.data(), piece, at);
        if (got < 0 || target.write(buffer.constData(), got) != got)
            return false;
        if (got < piece)
            return true;
    }
}

// Lower-case letters and digits joined by single hyphens: a prompt name anyone can read.
QString readableName(const QString& words)
{
    QString name;
    for (const QChar c : words.toLower()) {
        if ((c >= u'a' && c <= u'z') || (c >= u'0' && c <= u'9'))
            name += c;
        else if (!name.isEmpty() && !name.endsWith(u'-'))
            name += u'-';
    }
    while (name.endsWith(u'-'))
        name.chop(1);
    return name.isEmpty() ? u"prompt"_s : name;
}

// Copies prompts into one folder under readable names, never over a file that is there; a file
// with the same bytes already there is used as it is. Remembers what it made so that a failed
// import can take it away again. Into a shared folder (claim given), each copy is created
// exclusively and appears whole or not at all, and claim is told of each file before it is made,
// so that a killed import's files can be found again. The import's own staging folder is written
// by nothing else and flushed once when the library is committed, so a plain copy does there.
class PromptCopier
{
public:
    PromptCopier(QString folder, std::function<void(const QString&)> claim)
        : m_folder(std::move(folder)), m_claim(std::move(claim))
    {
    }

    QString copy(const QString& sourcePath, const QString& words)
    {
        const QString base = readableName(words);
        for (int n = 1;; ++n) {
            const QString name = base + (n == 1 ? QString() : u"-%1"_s.arg(n)) + u".mp3"_s;
            const QString target = m_folder + u'/' + name;
            const QFileInfo existing(target);
            if (existing.exists() || existing.isSymLink()) {
                if (!existing.isSymLink() && sameBytes(sourcePath, target))
                    return name;
                continue;
            }
            if (!m_claim) {
                try {
                    copyFileBytes(sourcePath, target);
                } catch (const Error&) {
                    throw copyError(sourcePath, target);
                }
                m_made << target;
                return name;
            }
            m_claim(target);
            NewFile copy(target, ExistingFile::Keep);
            if (!copy.open() || !copyInto(sourcePath, copy.device()) || !copy.commit()) {
                // Taken since it was looked at: the next name.
                if (copy.nameWasTaken())
                    continue;
                throw copyError(sourcePath, target);
            }
            m_made << target;
            return name;
        }
    }

    void undo() const
    {
        for (const QString& path : m_made)
            QFile::remove(path);
    }
    void setFolder(const QString& folder) { m_folder = folder; }

private:
    static Error copyError(const QString& sourcePath, const QString& target)
    {
        return Error(u"The prompt %1 could not be copied to %2."_s.arg(nativePath(sourcePath),
                                                                       nativePath(target)));
    }

    QString m_folder;
    std::function<void(const QString&)> m_claim;
    QStringList m_made;
};

class Importer
{
public:
    Importer(const Installation& installation, QString folder, QString name)
        : m_installation(installation), m_english(installation), m_folder(std::move(folder)),
          m_name(std::move(name))
    {
        m_english.languageIndex = 0;
        m_report.library = m_name;
    }

    ImportReport run(std::optional<int> modelIndex)
    {
        checkName();
        const QStringList names = voiceSetFileNames(m_folder, &m_report.notImported);
        const VoiceSetKind kind = voiceSetKind(names);
        if (kind == VoiceSetKind::Unknown) {
            throw Error(u"%1 is not a voice file set: it holds neither a system file (Y...mp3) "
                        u"nor the file A%%%%G%%.mp3."_s.arg(nativePath(m_folder)));
        }
        const int modelCount = int(pbxModelNames(Settings(m_installation)).size());
        if (modelIndex && (*modelIndex < 0 || *modelIndex >= modelCount)) {
            throw Error(u"There is no PBX model %1; the models are 0 to %2."_s.arg(*modelIndex)
                            .arg(modelCount - 1));
        }
        if (kind == VoiceSetKind::Menu)
            chooseMenuModel(names, modelIndex, modelCount);
        else
            m_segments = decodeSegmentSet(names, modelIndex, modelCount);
        m_report.modelIndex = kind == VoiceSetKind::Menu ? m_model : m_segments.modelIndex;
        m_report.libraryType = kind == VoiceSetKind::Menu ? Ordinary : MultiSegment;
        build(kind);
        return m_report;
    }

private:
    void checkName() const
    {
        if (!isValidLibraryName(m_name))
            throw Error(u"\"%1\" is not a valid voice library name."_s.arg(m_name));
        // A library a killed import left without its catalogue row does not hold its name.
        removeKilledImports(m_installation, Catalogue(m_installation.cataloguePath()));
        if (existsInProgramFolder(m_installation.programFolder, m_name)) {
            throw Error(u"%1 already exists; choose another library name."_s.arg(
                nativePath(m_installation.libraryFolder(m_name))));
        }
        const Catalogue catalogue(m_installation.cataloguePath());
        if (catalogue.GetLibraryType(m_name))
            throw Error(u"The catalogue already lists a library \"%1\"."_s.arg(m_name));
    }

    void chooseMenuModel(const QStringList& names, std::optional<int> modelIndex, int modelCount)
    {
        MenuSetReading reading = readMenuSet(m_installation, names, modelIndex, modelCount);
        m_model = reading.model;
        m_values = std::move(reading.values);
        m_menu = std::move(reading.decoding);
        if (!reading.modelGuessed)
            return;
        m_report.notes << decodeNote(
            QString(),
            {{u"1050"_s,
              u"The names do not tell the PBX model; %2 (model %1) was taken, whose "
              u"template reads the most names."_s,
              {QString::number(m_model), pbxModelNames(Settings(m_installation)).value(m_model)}}});
    }

    void build(VoiceSetKind kind)
    {
        Catalogue catalogue(m_installation.cataloguePath());
        LibraryStaging staging(m_installation, catalogue);
        const int templateModel = kind == VoiceSetKind::Menu ? m_model : m_segments.modelIndex;
        // Prompts of a multi-segment set go to the shared folder at once; the staging knows
        // them, so that a killed import leaves none there.
        PromptCopier copier(
            kind == VoiceSetKind::Menu ? staging.path() + u"/src"_s
                                       : m_installation.ogmSourceFolder(),
            kind == VoiceSetKind::Menu
                ? std::function<void(const QString&)>()
                : [&staging](const QString& path) { staging.claimSharedFile(path); });
        try {
            fillNewLibraryFolder(m_installation, staging.path(), templateModel);
            const Installation staged = staging.installation();
            if (kind == VoiceSetKind::Menu)
                storeMenu(copier);
            else
                storeSegments(copier);
            // One write of the settings file for the whole library.
            requireStored(Settings(staged).WriteValues(m_settingValues));
            staging.commit(m_name, LibraryType(m_report.libraryType));
        } catch (...) {
            // The prompts copied into the shared folder were made by this import a moment ago;
            // the staging takes back the library folder itself.
            if (kind == VoiceSetKind::Segment)
                copier.undo();
            throw;
        }
        if (kind == VoiceSetKind::Menu) {
            for (QString& prompt : m_report.prompts)
                prompt = m_name + u"/src/"_s + prompt;
        }
    }

    QString folderFile(const QString& name) const { return m_folder + u'/' + name; }

    // Whether Make writes this node's menu file without a prompt of the library: an empty
    // marker, or a built-in prompt of the tone folder.
    bool madeWithoutPrompt(const DecodedNode& node) const
    {
        const QString path = folderFile(node.fileName);
        if (node.rootClass == 1 || node.rootClass == 2)
            return sameBytes(path, m_installation.toneFolder() + u'/' + node.key + u".mp3"_s);
        const bool marker = node.key.size() > 1 || node.choices.first.startsWith(u'E') ||
                            node.choices.first.startsWith(u'F');
        return marker && QFileInfo(path).size() == 0;
    }

    void storeChoices(bool noDial, const QString& key, const OperationChoices& choices)
    {
        const auto write = [&](const QString& suffix, const QString& value) {
            m_settingValues << (noDial ? Settings::NoDialValue(key + suffix, value)
                                       : Settings::FileNameValue(key + suffix, value));
        };
        if (choices.first.isEmpty())
            return;
        write(u"_c0"_s, choices.first);
        write(u"_c1"_s, choices.second);
        write(u"_c2"_s, choices.third);
    }

    void storeMenu(PromptCopier& copier)
    {
        for (auto it = m_menu.childLists.cbegin(); it != m_menu.childLists.cend(); ++it)
            m_settingValues << Settings::ListValue(it.key(), it.value());
        for (const DecodedNode& node : std::as_const(m_menu.nodes)) {
            const QString path = nodePath(m_english, m_values, node.key, node.rootClass);
            if (!node.fileName.isEmpty()) {
                storeChoices(false, node.key, node.choices);
                QString line = node.fileName + u": "_s +
                               nodeMeaning(m_installation, m_values, node.key, node.rootClass,
                                           node.choices, false);
                if (!madeWithoutPrompt(node)) {
                    const QString prompt = copier.copy(folderFile(node.fileName), path);
                    m_settingValues << Settings::FileNameValue(node.key, prompt);
                    m_report.prompts << prompt;
                    line += u" (prompt "_s + prompt + u')';
                }
                m_report.imported << line;
            }
            if (!node.noDialFileName.isEmpty()) {
                m_settingValues << Settings::FileNameValue(node.key + u"_NoDial"_s, u"1"_s);
                storeChoices(true, node.key, node.noDialChoices);
                QString line = node.noDialFileName + u": "_s +
                               nodeMeaning(m_installation, m_values, node.key, node.rootClass,
                                           node.noDialChoices, true);
                if (QFileInfo(folderFile(node.noDialFileName)).size() != 0) {
                    const QString prompt =
                        copier.copy(folderFile(node.noDialFileName), path + u" no dial"_s);
                    m_settingValues << Settings::NoDialValue(node.key, prompt);
                    m_report.prompts << prompt;
                    line += u" (prompt "_s + prompt + u')';
                }
                m_report.imported << line;
            }
        }
        if (!m_menu.systemFileName.isEmpty()) {
            const SystemSettingsState& system = m_menu.system;
            m_settingValues
                << Settings::SysValue(u"operErrCnt"_s, QString::number(system.operErrCnt))
                << Settings::SysValue(u"RingDealMode"_s, QString::number(system.ringDealMode))
                << Settings::SysValue(u"FollowMe"_s, QString::number(system.followMe))
                << Settings::SysValue(u"CuiGua"_s, QString::number(system.cuiGua))
                << Settings::SysValue(u"WaitDialTime"_s, QString::number(system.waitDialTime))
                << Settings::SysValue(u"HoldTime"_s, system.holdTime)
                << Settings::SysValue(u"NoAnsTime"_s, system.noAnsTime);
            m_report.imported << m_menu.systemFileName + u": system settings"_s;
        }
        for (int row = 0; row < m_menu.extensionValues.size(); ++row)
            m_settingValues << Settings::SysValue(otherParameterKey(row),
                                                  m_menu.extensionValues[row]);
        for (const QString& name : std::as_const(m_menu.extensionFileNames))
            m_report.imported << name + u": extension groups and ring extensions"_s;
        m_report.notImported << m_menu.notDecoded;
        m_report.notes << m_menu.ambiguous;
        m_report.imported.sort();
    }

    void storeSegments(PromptCopier& copier)
    {
        m_settingValues << Settings::PbxModelValue(QString::number(m_segments.modelIndex));
        for (int s = 0; s < SegmentCount; ++s) {
            const QString& fileName = m_segments.fileNames[s];
            QString prompt;
            // Segment 0's file is written empty when it has no prompt.
            if (!fileName.isEmpty() && (s != 0 || QFileInfo(folderFile(fileName)).size() != 0)) {
                const QString caption =
                    LoadText(m_english, u"frmMainMode1", QString::number(1001 + s));
                prompt = copier.copy(folderFile(fileName),
                                     m_name + u' ' + (caption.isEmpty() ? u"segment"_s : caption));
                m_report.prompts << u"ogm/src/"_s + prompt;
            }
            const bool ticked =
                !prompt.isEmpty() || (s < SectionCount && m_segments.sectionHasKeys[s]);
            m_settingValues << Settings::FileNameValue(segmentSettingsKey(s),
                                                       (ticked ? u"1,"_s : u"0,"_s) + prompt);
            if (!fileName.isEmpty())
                m_report.imported << fileName + u": segment %1"_s.arg(s) +
                                         (prompt.isEmpty() ? QString()
                                                           : u" (prompt "_s + prompt + u')');
        }
        for (int k = 0; k < KeyCount; ++k) {
            const int type = m_segments.keyTypes[k];
            m_settingValues << Settings::FileNameValue(
                keySettingsKey(k),
                u"%1,%2"_s.arg(type).arg(type == 0 ? 0 : m_segments.keyValues[k]));
            if (type != 0)
                m_report.imported << u"key %1 of section %2: type %3, value %4"_s.arg(k % 10)
                                         .arg(QChar(u'A' + k / 10))
                                         .arg(type)
                                         .arg(m_segments.keyValues[k] + 1);
        }
        m_report.notImported << m_segments.notDecoded;
        m_report.notes << m_segments.ambiguous;
    }

    const Installation& m_installation;
    Installation m_english;
    QString m_folder;
    QString m_name;
    int m_model = 0;
    TemplateValues m_values;
    MenuSetDecoding m_menu;
    SegmentSetDecoding m_segments;
    ImportReport m_report;
    // What the library's settings file is given, in the order the values were decided.
    QList<ProfileStore::Value> m_settingValues;
};

} // namespace

QStringList voiceSetFileNames(const QString& folder, QList<DecodeNote>* problems)
{
    const QFileInfo info(folder);
    if (!info.isDir())
        throw Error(u"The folder %1 does not exist."_s.arg(nativePath(folder)));
    // The listing's own bytes: a name that is no text in the system's encoding (GBK bytes on a
    // UTF-8 system) is not dropped unseen but told, since it cannot be opened by its text.
    QStringList listed;
    QStringList undecodable;
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator(
             std::filesystem::path(QFile::encodeName(folder).toStdString()), error)) {
        const QByteArray bytes(entry.path().filename().c_str());
        const QString name = QFile::decodeName(bytes);
        (QFile::encodeName(name) == bytes ? listed : undecodable) << name;
    }
    if (error) {
        throw Error(u"The folder %1 could not be read: %2"_s.arg(
            nativePath(folder), QString::fromLocal8Bit(error.message())));
    }
    listed.sort();
    QStringList names;
    for (const QString& name : listed) {
        const QFileInfo entry(folder + u'/' + name);
        if (entry.isFile() && !entry.isSymLink())
            names << name;
        else if (problems)
            *problems << decodeNote(
                name, {{u"1051"_s, u"Not a plain file; a voice file set holds only files."_s}});
    }
    if (problems) {
        for (const QString& name : undecodable) {
            *problems << decodeNote(
                name, {{u"1052"_s, u"The name is not text in this system's encoding, so the file "
                                   u"cannot be read by it; rename it and import again."_s}});
        }
    }
    return names;
}

ImportReport importVoiceSet(const Installation& installation, const QString& folder,
                            const QString& name, std::optional<int> modelIndex)
{
    ImportReport report = Importer(installation, folder, name).run(modelIndex);
    Installation made = installation;
    made.currentLibrary = report.library;
    try {
        report.differences = compareWithFolder(Settings(made), report.libraryType, folder);
        report.compared = true;
    } catch (const Error& error) {
        // The library is made and listed; only the comparison is missing.
        report.notes << decodeNote(
            QString(), {{u"1053"_s,
                         u"Make of the new library could not be compared with the set: %1"_s,
                         {error.description()}}});
    }
    return report;
}

} // namespace ivr
