/*
 * Works out how a planned voice file set differs from the files already there, and puts each
 * difference into words. The public functions differ in where the present files come from, a
 * folder or a listing of digests, and in where the plan comes from; each checks the plan and hands
 * comparePlan a function that compares one file's content. comparePlan sorts names into added,
 * changed and removed, then uses MeaningReader to join an added and a removed name of the same
 * setting into one change.
 */
#include "voiceset/voicesetcompare.h"

#include "catalogue/catalogue.h"
#include "editor/segmentconfig.h"
#include "files/samefilebytes.h"
#include "settings/error.h"
#include "settings/language.h"
#include "settings/profilestore.h"
#include "voiceset/choicetable.h"
#include "voiceset/menusetdecoder.h"
#include "voiceset/namemeaning.h"
#include "voiceset/openedlibraryplan.h"
#include "voiceset/segmentsetdecoder.h"
#include "voiceset/voicesetimport.h"

#include <QFileInfo>
#include <QHash>
#include <QSet>
#include <algorithm>
#include <functional>

using namespace Qt::Literals::StringLiterals;

namespace ivr {

namespace {

// An entry that is not a copy is one Make writes empty, so the size alone decides. comparePlan
// asks only about names that are present.
bool sameContent(const VoiceSetEntry& entry, const QString& path)
{
    if (!entry.isCopy())
        return QFileInfo(path).size() == 0;
    const std::optional<bool> same = sameFileBytes(entry.sourcePath, entry.sourceSize, path);
    // An unreadable file ends the comparison, as neither equal nor different could be reported
    // truthfully.
    if (!same)
        throw Error(u"%1 could not be read."_s.arg(path));
    return *same;
}

// What one file name says, and which setting it belongs to: two names of one setting are a
// change of that setting.
struct NameMeaning
{
    QString setting; // "" when the name says nothing this library can read
    QString path;    // the setting in words
    QString choice;  // what it is set to, in words
};

class MeaningReader
{
public:
    // The library's values are read and widened once here, then serve each name that is read.
    MeaningReader(const Settings& settings, int libraryType)
        : m_installation(settings.installation()), m_libraryType(libraryType),
          m_values(widestLists(TemplateValues::ofLibrary(settings)))
    {
    }

    NameMeaning read(const QString& name) const
    {
        // This name carries no code, so it is its own setting and has no choice to tell.
        if (name == u"SFTONE.wav"_s)
            return {name, u"SFTONE.wav"_s, QString()};
        return m_libraryType == MultiSegment ? readSegmentName(name) : readMenuName(name);
    }

private:
    // The editor's lists run to the largest extension and group numbers of the system page or
    // beyond, so that a choice made before the numbers were lowered keeps the number it was made
    // with; Make writes it, so it is read against lists as wide.
    static TemplateValues widestLists(TemplateValues values)
    {
        const SeriesLimits stored = seriesLimits(values);
        const SeriesLimits widest;
        // The larger of the stored and the default limit is set, so the lists can grow but never
        // shrink below what the library has stored.
        values.set(u"SYS"_s, u"extMaxNum"_s,
                   QString::number(std::max(stored.extMaxNum, widest.extMaxNum)));
        values.set(u"SYS"_s, u"groupMaxNum"_s,
                   QString::number(std::max(stored.groupMaxNum, widest.groupMaxNum)));
        return values;
    }

    NameMeaning readMenuName(const QString& name) const
    {
        // The name is decoded alone, as a set of one, and the branches below look for the part of
        // the result that took it up.
        const MenuSetDecoding decoding = decodeMenuSet({name}, m_values);
        // System names all share the setting Y, so an old and a new one pair up as one change.
        if (decoding.systemFileName == name)
            return {u"Y"_s, LoadText(m_installation, u"frmMain", u"1002"),
                    systemWords(decoding.system)};
        // The first two characters are the setting and the next four its choice: U0ABCD%%.mp3
        // gives U0 and ABCD.
        if (!decoding.extensionFileNames.isEmpty())
            return {name.left(2), LoadText(m_installation, u"frmMain", u"4200"), name.mid(2, 4)};
        for (const DecodedNode& node : decoding.nodes) {
            const bool noDial = node.noDialFileName == name;
            // Only the node that carries this very name is described; a node listed without it is
            // passed over.
            if (!noDial && node.fileName != name)
                continue;
            QString path = nodePath(m_installation, m_values, node.key, node.rootClass);
            if (noDial)
                path += u'\\' + LoadText(m_installation, u"frmMain", u"1017");
            // The prefixes keep a node's menu file and its no-dial file apart; with the bare key
            // the two would pair up as a change of one setting.
            return {(noDial ? u"U:"_s : u"M:"_s) + node.key, path,
                    choiceWords(m_installation, m_values, node.key, node.rootClass,
                                noDial ? node.noDialChoices : node.choices, noDial)};
        }
        return {};
    }

    QString systemWords(const SystemSettingsState& system) const
    {
        // Same order and same added ones as in the file name: the reading 12, 0, 0 of
        // Y412006AP.mp3 shows as 4, 12, 0, 0, 6, 10, 25. Both time texts go in with one call, so
        // nothing in the first can be taken for a place marker.
        return u"%1, %2, %3, %4, %5, %6, %7"_s.arg(system.operErrCnt + 1)
            .arg(system.ringDealMode)
            .arg(system.followMe)
            .arg(system.cuiGua)
            .arg(system.waitDialTime + 1)
            .arg(system.holdTime, system.noAnsTime);
    }

    NameMeaning readSegmentName(const QString& name) const
    {
        // No model is given, so the decoder looks for one, among 255, whose lists hold the value
        // in this single name.
        const SegmentSetDecoding decoding = decodeSegmentSet({name}, std::nullopt, 255);
        for (int s = 0; s < SegmentCount; ++s) {
            // A segment's prompt keeps its names, so each name is a setting of its own.
            if (!decoding.fileNames[s].isEmpty())
                return {name, text(QString::number(1001 + s)), QString()};
        }
        for (int k = 0; k < KeyCount; ++k) {
            if (decoding.keyTypes[k] == 0)
                continue;
            const int type = decoding.keyTypes[k];
            // The setting is the key's number alone, so a key whose type or value changed still
            // pairs with its old file. Type 1 takes its value from the texts, value 2 giving text
            // 1032; any other type shows the value plus one, here 3.
            return {u"K"_s + QString::number(k),
                    text(QString::number(1001 + k / KeysPerSection)) + u'\\' +
                        text(QString::number(1010 + k % KeysPerSection)),
                    text(QString::number(1020 + type)) + u' ' +
                        (type == 1 ? text(QString::number(1030 + decoding.keyValues[k]))
                                   : QString::number(decoding.keyValues[k] + 1))};
        }
        return {};
    }

    QString text(const QString& key) const
    {
        return LoadText(m_installation, u"frmMainMode1", key);
    }

    // A reference, so the settings passed to the constructor must outlive the reader.
    const Installation& m_installation;
    int m_libraryType;
    TemplateValues m_values;
};

// Empty for a name that could not be read, and the path alone where there is no choice to add.
QString words(const NameMeaning& meaning)
{
    if (meaning.setting.isEmpty())
        return QString();
    return meaning.choice.isEmpty() ? meaning.path : meaning.path + u": "_s + meaning.choice;
}

// Stops at the first entry that Make could not write. It has to run before comparePlan, which does
// not look at problems.
void checkEntries(const VoiceSetPlan& plan)
{
    for (const VoiceSetEntry& entry : plan.entries) {
        if (!entry.problem.isEmpty())
            throw Error(entry.problem);
    }
}

// What Make of plan would add to, remove from and change in a set that holds the files present
// and others that are no file of a set; sameBytes says whether a present file holds what Make
// writes under its name.
QList<VoiceSetDifference> comparePlan(const Settings& settings, int libraryType,
                                      const VoiceSetPlan& plan, const QStringList& present,
                                      const QStringList& others,
                                      const std::function<bool(const VoiceSetEntry&)>& sameBytes)
{
    const QSet<QString> presentSet(present.begin(), present.end());
    const MeaningReader reader(settings, libraryType);

    QList<VoiceSetDifference> changes;
    QList<VoiceSetDifference> added;
    // Serves as a set of the names Make writes; the value is not used.
    QHash<QString, bool> planned;
    for (const VoiceSetEntry& entry : plan.entries) {
        planned.insert(entry.fileName, true);
        // Reading a name's meaning decodes it against the template: only for what differs.
        if (!presentSet.contains(entry.fileName))
            added << VoiceSetDifference{VoiceSetDifference::Kind::Add,
                                        entry.fileName,
                                        {},
                                        words(reader.read(entry.fileName))};
        else if (!sameBytes(entry))
            changes << VoiceSetDifference{VoiceSetDifference::Kind::Change,
                                          entry.fileName,
                                          {},
                                          words(reader.read(entry.fileName)),
                                          true};
    }
    QList<VoiceSetDifference> removed;
    QStringList gone;
    for (const QString& name : present) {
        if (!planned.contains(name))
            gone << name;
    }
    // These join without the check against the planned names, since they are no files of a set.
    gone << others;
    for (const QString& name : std::as_const(gone)) {
        const NameMeaning old = reader.read(name);
        bool paired = false;
        // An unreadable name has an empty setting and skips the search, or two unreadable names
        // would be taken for the same setting.
        for (qsizetype i = 0; i < added.size() && !old.setting.isEmpty(); ++i) {
            const NameMeaning now = reader.read(added[i].fileName);
            if (now.setting != old.setting)
                continue;
            // Here the file has a new name, so both names are given and otherBytes stays false;
            // the meaning shows the path once, then the old and the new choice.
            changes << VoiceSetDifference{VoiceSetDifference::Kind::Change, added[i].fileName, name,
                                          old.path + u": "_s + old.choice + u" \u2192 "_s +
                                              now.choice};
            // Taking the entry out keeps it from being reported as added too, or paired a second
            // time. The loop ends right after, so the shifted positions do no harm.
            added.removeAt(i);
            paired = true;
            break;
        }
        if (!paired)
            removed << VoiceSetDifference{VoiceSetDifference::Kind::Remove, name, {}, words(old)};
    }
    // Changed files come first, those with other bytes before those with a new name, then the
    // added and last the removed ones.
    return changes + added + removed;
}

} // namespace

QList<VoiceSetDifference> compareWithFolder(const Settings& settings, int libraryType,
                                            const QString& folder)
{
    // The plan and the meanings of what differs read one version of each settings file.
    const ProfileStore::ReadScope readScope;
    return comparePlanWithFolder(settings, libraryType, openedLibraryPlan(settings, libraryType),
                                 folder);
}

QList<VoiceSetDifference> comparePlanWithFolder(const Settings& settings, int libraryType,
                                                const VoiceSetPlan& plan, const QString& folder)
{
    // Opened here as well, because this function is also called directly with a plan made
    // elsewhere.
    const ProfileStore::ReadScope readScope;
    QList<DecodeNote> subfolders;
    const QStringList present = voiceSetFileNames(folder, &subfolders);
    checkEntries(plan);
    QStringList others;
    // Subfolders are not files Make writes, so they go in as others and come out as removed unless
    // their name pairs with an added one.
    for (const DecodeNote& subfolder : subfolders)
        others << subfolder.fileName;
    return comparePlan(settings, libraryType, plan, present, others,
                       [&](const VoiceSetEntry& entry) {
                           return sameContent(entry, folder + u'/' + entry.fileName);
                       });
}

QList<VoiceSetDifference> compareWithMadeListing(const Settings& settings, int libraryType,
                                                 const MadeListing& listing,
                                                 const QString& promptFolder)
{
    const ProfileStore::ReadScope readScope;
    const VoiceSetPlan plan = openedLibraryPlan(settings, libraryType);
    checkEntries(plan);
    // Handed to each digest call, so that what is put in it lasts for the whole comparison.
    QHash<QString, QByteArray> digests;
    return comparePlan(
        settings, libraryType, plan, listing.keys(), {}, [&](const VoiceSetEntry& entry) {
            // Only names from the listing get here, so value() finds a recorded digest and not an
            // empty default.
            return madeFileDigest(entry, promptFolder, digests) == listing.value(entry.fileName);
        });
}

} // namespace ivr
