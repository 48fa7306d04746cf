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
#include "settings/profilestore.h"
#include "settings/settings.h"
#include "voiceset/filecopy.h"
#include "voiceset/menusetmodel.h"
#include "voiceset/namemeaning.h"
#include "voiceset/segmentsetdecoder.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMap>
#include <filesystem>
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

bool isPlainFileThere(const QString& path)
{
    const QFileInfo info(path);
    return info.isFile() && !info.isSymLink();
}

bool sameBytes(const QString& a, const QString& b)
{
    return sameFileBytes(a, b).value_or(false);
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
// with the same bytes already there is used as it is. Into the shared folder (staging given),
// each copy is created exclusively and appears whole or not at all; the staging records each
// file before it is made and each file used as it is, so that the import's clean-up, or the
// next import's after a kill, removes only what it made and nobody uses. The import's own
// staging folder is written by nothing else, goes whole with the staging and is flushed once
// when the library is committed, so a plain copy does there.
class PromptCopier
{
public:
    PromptCopier(QString folder, LibraryStaging* shared)
        : m_folder(std::move(folder)), m_shared(shared)
    {
    }

    QString copy(const QString& sourcePath, const QString& words)
    {
        return *copyUnlessEmpty(sourcePath, words, EmptySource::Copy);
    }

    // The same, or nothing made when empty says to leave an empty source alone.
    std::optional<QString> copyUnlessEmpty(const QString& sourcePath, const QString& words,
                                           EmptySource empty)
    {
        const QString base = readableName(words);
        for (int n = 1;; ++n) {
            const QString name = base + (n == 1 ? QString() : u"-%1"_s.arg(n)) + u".mp3"_s;
            const QString target = m_folder + u'/' + name;
            if (!m_shared) {
                // Created as new: a name that is taken is told by the creation itself, so the
                // usual prompt costs no look-up of its name.
                NewFileCopy copied = NewFileCopy::NameTaken;
                try {
                    copied = copyToNewFile(sourcePath, target, empty);
                } catch (const Error&) {
                    throw copyError(sourcePath, target);
                }
                if (copied == NewFileCopy::SourceEmpty)
                    return std::nullopt;
                if (copied == NewFileCopy::NameTaken) {
                    if (isPlainFileThere(target) && sameBytes(sourcePath, target))
                        return name;
                    continue;
                }
                return name;
            }
            if (empty == EmptySource::Leave && QFileInfo(sourcePath).size() == 0)
                return std::nullopt;
            const auto same = [&] {
                const QFileInfo existing(target);
                return !existing.isSymLink() && sameBytes(sourcePath, target);
            };
            const QFileInfo existing(target);
            if (existing.exists() || existing.isSymLink()) {
                if (m_shared->useSharedFile(target, same))
                    return name;
                continue;
            }
            m_shared->claimSharedFile(target);
            NewFile copy(target, ExistingFile::Keep);
            if (!copy.open() || !copyInto(sourcePath, copy.device()) || !copy.commit()) {
                // Taken since it was looked at, by someone else's file: looked at again, as one
                // that is there.
                if (copy.nameWasTaken()) {
                    m_shared->disclaimSharedFile(target);
                    --n;
                    continue;
                }
                throw copyError(sourcePath, target);
            }
            return name;
        }
    }

private:
    static Error copyError(const QString& sourcePath, const QString& target)
    {
        return Error(u"The prompt %1 could not be copied to %2."_s.arg(nativePath(sourcePath),
                                                                       nativePath(target)));
    }

    QString m_folder;
    LibraryStaging* m_shared;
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
        // them, so that a failed or killed import leaves none there that nobody uses.
        PromptCopier copier(kind == VoiceSetKind::Menu ? staging.path() + u"/src"_s
                                                       : m_installation.ogmSourceFolder(),
                            kind == VoiceSetKind::Menu ? nullptr : &staging);
        fillNewLibraryFolder(m_installation, staging.path(), templateModel);
        const Installation staged = staging.installation();
        if (kind == VoiceSetKind::Menu)
            storeMenu(copier);
        else
            storeSegments(copier);
        // One write of the settings file for the whole library.
        requireStored(Settings(staged).WriteValues(m_settingValues));
        staging.commit(m_name, LibraryType(m_report.libraryType));
        if (kind == VoiceSetKind::Menu) {
            for (QString& prompt : m_report.prompts)
                prompt = m_name + u"/src/"_s + prompt;
        }
    }

    QString folderFile(const QString& name) const { return m_folder + u'/' + name; }

    // The prompt of a node's menu file, or nothing when Make writes that file without a prompt
    // of the library: a built-in prompt of the tone folder, or an empty marker.
    std::optional<QString> menuPrompt(PromptCopier& copier, const DecodedNode& node,
                                      const QString& path) const
    {
        const QString file = folderFile(node.fileName);
        if (node.rootClass == 1 || node.rootClass == 2) {
            if (sameBytes(file, m_installation.toneFolder() + u'/' + node.key + u".mp3"_s))
                return std::nullopt;
            return copier.copy(file, path);
        }
        const bool marker = node.key.size() > 1 || node.choices.first.startsWith(u'E') ||
                            node.choices.first.startsWith(u'F');
        return copier.copyUnlessEmpty(file, path, marker ? EmptySource::Leave : EmptySource::Copy);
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
                if (const std::optional<QString> prompt = menuPrompt(copier, node, path)) {
                    m_settingValues << Settings::FileNameValue(node.key, *prompt);
                    m_report.prompts << *prompt;
                    line += u" (prompt "_s + *prompt + u')';
                }
                m_report.imported << line;
            }
            if (!node.noDialFileName.isEmpty()) {
                m_settingValues << Settings::FileNameValue(node.key + u"_NoDial"_s, u"1"_s);
                storeChoices(true, node.key, node.noDialChoices);
                QString line = node.noDialFileName + u": "_s +
                               nodeMeaning(m_installation, m_values, node.key, node.rootClass,
                                           node.noDialChoices, true);
                if (const std::optional<QString> prompt =
                        copier.copyUnlessEmpty(folderFile(node.noDialFileName),
                                               path + u" no dial"_s, EmptySource::Leave)) {
                    m_settingValues << Settings::NoDialValue(node.key, *prompt);
                    m_report.prompts << *prompt;
                    line += u" (prompt "_s + *prompt + u')';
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
    // A name given in another encoding than the system's (GBK bytes on a UTF-8 system) arrives
    // with its bytes replaced: the folder may well be there, only not by this text.
    if (!info.isDir() && folder.contains(QChar::ReplacementCharacter))
        throw Error(u"The folder name %1 is not text in this system's encoding, so the folder "
                    u"cannot be found by it; rename the folder or give it in the system's "
                    u"encoding."_s.arg(nativePath(folder)));
    if (!info.isDir())
        throw Error(u"The folder %1 does not exist."_s.arg(nativePath(folder)));
    // The listing's own bytes: a name that is no text in the system's encoding (GBK bytes on a
    // UTF-8 system) is not dropped unseen but told, since it cannot be opened by its text.
    // The type of each entry comes with the listing on the usual file systems; only where it
    // does not is the entry looked at on its own, never through a link.
    QMap<QString, bool> listed; // name, and whether it is a plain file
    QStringList undecodable;
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator(
             std::filesystem::path(QFile::encodeName(folder).toStdString()), error)) {
        const QByteArray bytes(entry.path().filename().c_str());
        const QString name = QFile::decodeName(bytes);
        if (QFile::encodeName(name) != bytes) {
            undecodable << name;
            continue;
        }
        std::error_code typeError;
        const bool link = entry.is_symlink(typeError);
        listed.insert(name, !link && !typeError && entry.is_regular_file(typeError) && !typeError);
    }
    if (error) {
        throw Error(u"The folder %1 could not be read: %2"_s.arg(
            nativePath(folder), QString::fromLocal8Bit(error.message())));
    }
    QStringList names;
    for (auto entry = listed.cbegin(); entry != listed.cend(); ++entry) {
        const QString& name = entry.key();
        if (entry.value())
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
    // The templates, language files and the new settings file are read thousands of times,
    // once per name; each is looked at once and read once for the whole import.
    const ProfileStore::ReadScope readScope;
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
