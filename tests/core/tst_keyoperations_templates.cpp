/*
 * Runs the key-operation logic against each delivered template and checks that what its lists show
 * agrees with what is stored. Each test row builds a temporary library from one template, collects
 * the nodes of its tree from the settings, and selects them one after another in a single
 * KeyOperations object. One test picks options and compares the shown position with the stored
 * value after each pick; the other looks for empty captions in three languages. A node has to be
 * selected before its lists are read or changed, because the same three Key lists are reused for
 * each node.
 */
#include "editor/keyoperations.h"
#include "editor/operationlists.h"
#include "settings/conversions.h"
#include "settings/filestamp.h"
#include "settings/settings.h"
#include "support/programfolder.h"

#include <QDir>
#include <QTest>

using namespace Qt::Literals::StringLiterals;
using ivr::KeyOperations;
using Trio = ivr::KeyOperations::Trio;

namespace {

// The key is the path from the root: each level appends its entry to the parent's key. rootClass
// is read for the root and handed down unchanged, since it decides how the first choice is stored.
struct Node
{
    QString key;
    int rootClass = 0;
    bool isRoot = false;
};

// Every node of the library's tree, roots first, each followed by its descendants.
QList<Node> treeNodes(const ivr::Settings& settings)
{
    QList<Node> nodes;
    // A lambda cannot name itself, so it receives itself as the first argument in order to
    // recurse. If key "1" lists "2,3", it adds "12", then everything below "12", then "13". A
    // branch ends where its key yields no entries.
    const auto addChildren = [&](auto& self, const QString& key, int rootClass) -> void {
        for (const QString& digit :
             ivr::splitCommaList(settings.ReadLibraryValue(u"ListView"_s, key, QString()))) {
            nodes.append({key + digit, rootClass, false});
            self(self, key + digit, rootClass);
        }
    };
    for (const QString& root :
         ivr::splitCommaList(settings.ReadLibraryValue(u"ListView"_s, u"root"_s, QString()))) {
        // The class sits beside the root list under "class" plus the root's key, so root "1" reads
        // "class1"; 0 is the fallback.
        const int rootClass =
            ivr::WholeNumber(settings.ReadLibraryValue(u"ListView"_s, u"class"_s + root, u"0"_s));
        nodes.append({root, rootClass, true});
        addChildren(addChildren, root, rootClass);
    }
    return nodes;
}

QStringList templateNumbers()
{
    const QDir config(QStringLiteral(IVR_PROGRAM_FOLDER) + u"/config"_s);
    QStringList numbers;
    for (const QString& entry : config.entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name)) {
        // A folder counts as a template only if it holds a config.ini, because that is the file
        // TemplateLibrary copies.
        if (QFileInfo::exists(config.filePath(entry + u"/config.ini"_s)))
            numbers.append(entry);
    }
    return numbers;
}

// A library made from one delivered template, in a copy of the installed program folder.
class TemplateLibrary
{
public:
    TemplateLibrary(const QString& templateNumber, int languageIndex)
        : m_installation(m_folder.installation(u"Lib"_s, languageIndex)),
          m_settings(m_installation), m_operations(m_settings)
    {
        // Only the language file and the template are needed from the installed data.
        const QString installed = QStringLiteral(IVR_PROGRAM_FOLDER);
        // The path lies inside the temporary folder. Made relative to that folder, it serves
        // twice: as the place to write, and as the place to read from under the installed folder.
        const QString languageFile = m_installation.languageFilePath();
        m_folder.writeFile(QDir(m_folder.path()).relativeFilePath(languageFile),
                           ivr::test::fileContents(QDir(installed).filePath(
                               QDir(m_folder.path()).relativeFilePath(languageFile))));
        m_folder.writeFile(
            u"Lib/config.ini"_s,
            ivr::test::fileContents(installed + u"/config/"_s + templateNumber + u"/config.ini"_s));
        // The limits come from the template just written, so this has to follow the copy; 256 and
        // 32 are the fallbacks.
        m_operations.setExtensionLimits(
            ivr::WholeNumber(m_settings.ReadLibraryValue(u"SYS"_s, u"extMaxNum"_s, u"256"_s)),
            ivr::WholeNumber(m_settings.ReadLibraryValue(u"SYS"_s, u"groupMaxNum"_s, u"32"_s)));
        m_operations.FillNoDialCodes();
    }

    KeyOperations& operations() { return m_operations; }
    const ivr::Settings& settings() const { return m_settings; }
    std::optional<ivr::FileStamp> stamp() const
    {
        return ivr::FileStamp::of(m_folder.filePath(u"Lib/config.ini"_s));
    }
    QString storedChoice(const Node& node, int member) const
    {
        // Member 1 of node "12" is read from "12_c1". A missing entry gives a null string, which
        // compares equal to an empty one.
        return m_settings.ReadLibraryValue(u"FileName"_s,
                                           node.key + u"_c"_s + QString::number(member), QString());
    }

private:
    // Members are initialised in the order declared here, and each is built from the one before
    // it, so this order must be kept.
    ivr::test::TemporaryProgramFolder m_folder;
    ivr::Installation m_installation;
    ivr::Settings m_settings;
    KeyOperations m_operations;
};

// What the window would show must agree with what is stored for the node. Right after loading,
// a list may show no choice (nothing stored, or a choice it does not hold), saying so; after a
// pick every shown list has one.
enum class Moment
{
    AfterLoading,
    AfterPick
};

void verifyShownMatchesStored(TemplateLibrary& library, const Node& node, Moment moment)
{
    KeyOperations& operations = library.operations();
    // A list without a choice says why.
    const auto unchosen = [&](const ivr::OperationListState& list) {
        // After a pick this is false even for a negative position, which then fails the range
        // check further down.
        return moment == Moment::AfterLoading && list.current < 0;
    };
    const auto& first = operations.list(Trio::Key, 0);
    if (unchosen(first)) {
        QVERIFY2(!first.placeholder.isEmpty(), qPrintable(node.key));
        // Without a first choice there is nothing for a second list to depend on, so it must be
        // hidden. The stored value is not compared, as it may be one the list does not hold.
        QVERIFY(!operations.list(Trio::Key, 1).visible);
        return;
    }
    QVERIFY2(first.current >= 0 && first.current < first.captions.size(), qPrintable(node.key));
    // For root classes 2 and 3 the first list stores its position; for the others it stores the
    // code at that position. With the second entry shown, the former store "1" and the latter
    // codes.at(1). The second and third lists store positions for every class.
    const bool byPosition = node.rootClass == 2 || node.rootClass == 3;
    QCOMPARE(library.storedChoice(node, 0), byPosition
                                                ? QString::number(first.current)
                                                : operations.codes(Trio::Key).at(first.current));
    for (int member = 1; member < 3; ++member) {
        const auto& list = operations.list(Trio::Key, member);
        if (!list.visible) {
            // A pick must leave nothing stored for a list it hides. Right after loading, a
            // leftover value is tolerated.
            if (moment == Moment::AfterPick)
                QCOMPARE(library.storedChoice(node, member), QString());
            continue;
        }
        if (unchosen(list)) {
            QVERIFY2(!list.placeholder.isEmpty(), qPrintable(node.key));
            // The third list is not examined once the second has no choice.
            break;
        }
        QVERIFY2(list.current >= 0 && list.current < list.captions.size(),
                 qPrintable(node.key + u" list "_s + QString::number(member)));
        QCOMPARE(library.storedChoice(node, member), QString::number(list.current));
    }
}

// Every position of a short list; of a long one (a numbered series, whose members share their
// third list) the first two and the last.
QList<int> positionsToWalk(const ivr::OperationListState& list)
{
    // A hidden list counts as empty, so the caller's loop does not run for it. Twelve captions
    // give positions 0 to 11, thirteen give 0, 1 and 12.
    const int count = list.visible ? static_cast<int>(list.captions.size()) : 0;
    constexpr int shortList = 12;
    if (count <= shortList) {
        QList<int> all;
        for (int position = 0; position < count; ++position)
            all.append(position);
        return all;
    }
    return {0, 1, count - 1};
}

} // namespace

class TestKeyOperationsTemplates : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        // The walks write the settings file some thousand times, each write synced to disk;
        // a memory file system, where there is one, keeps that quick.
        const QFileInfo memory(u"/dev/shm"_s);
        // On Unix, Qt takes its temporary path from TMPDIR. Qt Test calls this function before the
        // test functions, so the variable is set before the first library is made.
        if (memory.isDir() && memory.isWritable())
            qputenv("TMPDIR", "/dev/shm");
    }

    void everyChoiceOfEveryNodeIsStoredAsShown_data()
    {
        QTest::addColumn<QString>("templateNumber");
        const QStringList numbers = templateNumbers();
        // Fails when no template is found, instead of leaving the test without rows.
        QVERIFY(!numbers.isEmpty());
        for (const QString& number : numbers)
            QTest::newRow(qPrintable(u"template "_s + number)) << number;
    }

    // Walks every first and second option of every node the template's tree holds.
    void everyChoiceOfEveryNodeIsStoredAsShown()
    {
        QFETCH(QString, templateNumber);
        TemplateLibrary library(templateNumber, 0);
        KeyOperations& operations = library.operations();
        int walked = 0;
        for (const Node& node : treeNodes(library.settings())) {
            // Nodes that cannot be selected, or that show no operation frame, have no lists to
            // compare and are passed over.
            if (!operations.selectNode(node.key, node.rootClass, node.isRoot))
                continue;
            if (!operations.isOperFrameVisible())
                continue;
            verifyShownMatchesStored(library, node, Moment::AfterLoading);
            // Picking what is shown already changes nothing, so what it shows stays as loaded.
            const auto pick = [&](int member, int position) {
                // Has to be read before select(), which moves the current position.
                const bool changes = operations.list(Trio::Key, member).current != position;
                operations.select(Trio::Key, member, position);
                verifyShownMatchesStored(library, node,
                                         changes ? Moment::AfterPick : Moment::AfterLoading);
            };
            // The size is asked for again on each round, while the positions for the second list
            // are worked out once per first option, before any of them is picked.
            for (int first = 0; first < operations.list(Trio::Key, 0).captions.size(); ++first) {
                pick(0, first);
                const auto& second = operations.list(Trio::Key, 1);
                for (const int position : positionsToWalk(second)) {
                    pick(1, position);
                    ++walked;
                }
            }
            // Coming back to the node finds every choice complete.
            const auto before = library.stamp();
            // Selecting the node again must not write the settings file, so its stamp has to equal
            // the one taken after the last pick.
            operations.selectNode(node.key, node.rootClass, node.isRoot);
            QCOMPARE(library.stamp(), before);
        }
        // Only picks in a second list are counted, so a template in which no second list was ever
        // walked fails here instead of passing unnoticed.
        QVERIFY(walked > 0);
    }

    void everyOptionHasACaption_data()
    {
        QTest::addColumn<QString>("templateNumber");
        QTest::addColumn<int>("languageIndex");
        for (const QString& number : templateNumbers()) {
            // Each template gets three rows, for language indexes 0 to 2, and the row name tells
            // which pair failed.
            for (int language = 0; language < 3; ++language)
                QTest::addRow("template %s language %d", qPrintable(number), language)
                    << number << language;
        }
    }

    void everyOptionHasACaption()
    {
        QFETCH(QString, templateNumber);
        QFETCH(int, languageIndex);
        TemplateLibrary library(templateNumber, languageIndex);
        KeyOperations& operations = library.operations();
        const auto verifyCaptions = [&](Trio trio, const QString& where) {
            for (int member = 0; member < 3; ++member) {
                const auto& list = operations.list(trio, member);
                // Matches empty captions as well as null ones, since Qt treats the two as equal.
                // The message joins the captions with bars, so a gap between two others shows as
                // "||".
                if (list.visible && list.captions.contains(QString()))
                    QFAIL(qPrintable(where + u" list "_s + QString::number(member) + u": "_s +
                                     list.captions.join(u'|')));
            }
        };
        // These lists were filled when the library was built and belong to no node, so one check
        // before the walk is enough.
        verifyCaptions(Trio::NoDial, u"no-dial codes"_s);
        for (const Node& node : treeNodes(library.settings())) {
            if (!operations.selectNode(node.key, node.rootClass, node.isRoot) ||
                !operations.isOperFrameVisible())
                continue;
            for (int first = 0; first < operations.list(Trio::Key, 0).captions.size(); ++first) {
                // The captions of the later lists can depend on the first choice, so all three
                // lists are checked again after each pick.
                operations.select(Trio::Key, 0, first);
                verifyCaptions(Trio::Key, node.key);
            }
        }
    }
};

// Runs the tests with a core application only, so no display is needed. The moc file is included
// afterwards because the Q_OBJECT class is defined in this source file rather than in a header.
QTEST_GUILESS_MAIN(TestKeyOperationsTemplates)
#include "tst_keyoperations_templates.moc"
