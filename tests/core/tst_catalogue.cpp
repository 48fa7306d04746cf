/*
 * Checks the list of voice libraries in the catalogue database and the choice of the library the
 * editor opens. A test writes a small database in a temporary program folder, lets Catalogue or
 * the functions for starting and switching work on it, and then reads the tables directly with
 * queryCatalogue, so that the stored rows are checked and not just what the object returns. The
 * later tests also follow the Installation, whose current library must agree with the stored one.
 * Names with quotes run through many of the tests, since a name must be compared and stored as
 * plain text.
 */
#include "catalogue/catalogue.h"
#include "catalogue/librarychoice.h"
#include "settings/error.h"
#include "support/programfolder.h"
#include "tests/core/tst_cataloguefixture.h"

#include <QFileInfo>
#include <QTest>

using namespace Qt::Literals::StringLiterals;

namespace ivr::test {

namespace {

// Each row is a name and a type. The order is neither that of the types nor changed by the tests,
// and A with type 1 is the row that the start tests expect as the default library.
const QList<CatalogueRow> deliveredRows = {{u"A"_s, 1}, {u"B"_s, 0}, {u"C"_s, 2}};

// Name and type are joined, as in "A:1", so one comparison covers names, types and order together.
QStringList namesOf(const QList<LibraryEntry>& libraries)
{
    QStringList names;
    for (const LibraryEntry& library : libraries)
        names.append(library.name + u':' + QString::number(library.type));
    return names;
}

} // namespace

class CatalogueTest : public QObject
{
    Q_OBJECT

private:
    // An absent current name leaves CurrentRecordBase without a row, which is a different case
    // from a name that no library has. A second call within one test would replace the folder and
    // with it the database behind the path returned before.
    QString makeCatalogue(const QList<CatalogueRow>& rows, const std::optional<QString>& current)
    {
        m_folder = std::make_unique<TemporaryProgramFolder>();
        m_folder->makeFolder(u"config"_s);
        const QString path = m_folder->installation().cataloguePath();
        writeCatalogue(path, rows, current);
        return path;
    }

    // Owns the folder in which the returned path lies, so it has to outlive each Catalogue that a
    // test opens there.
    std::unique_ptr<TemporaryProgramFolder> m_folder;

private slots:
    void listsLibrariesInDatabaseOrder()
    {
        // Zeta comes first and type 7 is in no other row here: the list must neither be sorted by
        // name nor drop or change a type it does not know.
        const QString path =
            makeCatalogue({{u"Zeta"_s, 0}, {u"A"_s, 1}, {u"O'Neil"_s, 7}, {u"C"_s, 2}}, u"A"_s);
        Catalogue catalogue(path);
        QCOMPARE(namesOf(catalogue.ListLibraries()),
                 QStringList({u"Zeta:0"_s, u"A:1"_s, u"O'Neil:7"_s, u"C:2"_s}));
    }

    void findsTheCurrentLibraryOnlyWhenListed_data()
    {
        QTest::addColumn<QList<CatalogueRow>>("rows");
        QTest::addColumn<std::optional<QString>>("current");
        QTest::addColumn<std::optional<QString>>("found");
        QTest::newRow("listed") << deliveredRows << std::optional(u"C"_s) << std::optional(u"C"_s);
        QTest::newRow("not listed")
            << deliveredRows << std::optional(u"D"_s) << std::optional<QString>();
        QTest::newRow("no current row")
            << deliveredRows << std::optional<QString>() << std::optional<QString>();
        // A stored name is no library by itself: with no rows in RecordBase, A is not found
        // although it is the stored one.
        QTest::newRow("empty RecordBase")
            << QList<CatalogueRow>() << std::optional(u"A"_s) << std::optional<QString>();
        QTest::newRow("apostrophe") << QList<CatalogueRow>{{u"it's"_s, 0}}
                                    << std::optional(u"it's"_s) << std::optional(u"it's"_s);
        // The names are compared exactly, so the stored "c" does not find the library "C".
        QTest::newRow("case differs")
            << deliveredRows << std::optional(u"c"_s) << std::optional<QString>();
    }

    void findsTheCurrentLibraryOnlyWhenListed()
    {
        QFETCH(QList<CatalogueRow>, rows);
        QFETCH(std::optional<QString>, current);
        QFETCH(std::optional<QString>, found);
        Catalogue catalogue(makeCatalogue(rows, current));
        QCOMPARE(catalogue.FindCurrentLibrary(), found);
    }

    void readsTheTypeOfTheFirstMatchingRow()
    {
        // "it's" is there twice, with types 2 and 0, and the first row decides, so the answer is
        // 2. The last name contains the text looked up at the end, which must match neither it nor
        // any other row.
        Catalogue catalogue(makeCatalogue(
            {{u"A"_s, 1}, {u"it's"_s, 2}, {u"it's"_s, 0}, {u"x' or '1'='1"_s, 0}}, u"A"_s));
        QCOMPARE(catalogue.GetLibraryType(u"A"_s), std::optional(1));
        QCOMPARE(catalogue.GetLibraryType(u"it's"_s), std::optional(2));
        QCOMPARE(catalogue.GetLibraryType(u"missing"_s), std::optional<int>());
        QCOMPARE(catalogue.GetLibraryType(u"' or '1'='1"_s), std::optional<int>());
    }

    void storesTheCurrentLibraryInRowZero()
    {
        // The inner block closes the catalogue before the tables are read directly, so the query
        // sees what was really stored.
        const QString path = makeCatalogue(deliveredRows, u"A"_s);
        {
            Catalogue catalogue(path);
            catalogue.SetCurrentLibrary(u"B'; drop table RecordBase; --"_s);
        }
        QCOMPARE(queryCatalogue(path, u"select cName from CurrentRecordBase"_s),
                 u"B'; drop table RecordBase; --"_s);
        // The name was stored as text and not run as a statement: the three libraries are still
        // there.
        QCOMPARE(queryCatalogue(path, u"select count(*) from RecordBase"_s), u"3"_s);
    }

    void withoutRowZeroTheCurrentLibraryIsNotRemembered()
    {
        const QString path = makeCatalogue(deliveredRows, std::nullopt);
        Catalogue catalogue(path);
        // Storing changes an existing row and does not add one. Without that row the call raises
        // no error, yet nothing is remembered.
        catalogue.SetCurrentLibrary(u"B"_s);
        QCOMPARE(catalogue.FindCurrentLibrary(), std::optional<QString>());
        QCOMPARE(queryCatalogue(path, u"select count(*) from CurrentRecordBase"_s), u"0"_s);
    }

    void addsRenamesAndRemovesExactlyTheNamedRows()
    {
        const QString path = makeCatalogue({{u"A"_s, 1}, {u"it's"_s, 0}, {u"its"_s, 0}}, u"A"_s);
        Catalogue catalogue(path);
        // A new library goes to the end of the list with type 0.
        catalogue.AddLibrary(u"O'Brien"_s);
        QCOMPARE(namesOf(catalogue.ListLibraries()),
                 QStringList({u"A:1"_s, u"it's:0"_s, u"its:0"_s, u"O'Brien:0"_s}));
        catalogue.RenameLibrary(u"it's"_s, u"that's"_s);
        QCOMPARE(namesOf(catalogue.ListLibraries()),
                 QStringList({u"A:1"_s, u"that's:0"_s, u"its:0"_s, u"O'Brien:0"_s}));
        catalogue.RemoveLibrary(u"O'Brien"_s);
        // No library has this name, so removing it changes nothing and raises no error. The "its"
        // row, which differs from "it's" only by the quote, has to survive both the renaming and
        // the removals.
        catalogue.RemoveLibrary(u"' or '1'='1"_s);
        QCOMPARE(namesOf(catalogue.ListLibraries()),
                 QStringList({u"A:1"_s, u"that's:0"_s, u"its:0"_s}));
    }

    void aMissingDatabaseIsAnErrorAndIsNotCreated()
    {
        m_folder = std::make_unique<TemporaryProgramFolder>();
        const QString path = m_folder->installation().cataloguePath();
        try {
            // The error must come from opening, since the line after it fails the test. The file
            // must not exist afterwards either, because an empty database made on the way would
            // hide the error at the next start.
            Catalogue catalogue(path);
            QFAIL("a missing catalogue was opened");
        } catch (const Error& error) {
            QVERIFY2(error.description().contains(u"kvt.mdb"_s), qPrintable(error.description()));
        }
        QVERIFY(!QFileInfo::exists(path));
    }

    void aMissingTableIsAnErrorOfTheOperation()
    {
        m_folder = std::make_unique<TemporaryProgramFolder>();
        // An empty file can be opened as a database without tables, so here the constructor
        // succeeds and the error comes from each operation that needs a table.
        m_folder->writeFile(u"config/kvt.mdb"_s, QByteArray());
        Catalogue catalogue(m_folder->installation().cataloguePath());
        QVERIFY_THROWS_EXCEPTION(Error, catalogue.ListLibraries());
        QVERIFY_THROWS_EXCEPTION(Error, catalogue.SetCurrentLibrary(u"A"_s));
    }

    void selectsTheStartLibrary_data()
    {
        QTest::addColumn<QList<CatalogueRow>>("rows");
        QTest::addColumn<std::optional<QString>>("current");
        QTest::addColumn<std::optional<int>>("editorType");
        QTest::addColumn<QString>("defaultLibrary");
        QTest::addColumn<QString>("currentLibrary");
        QTest::addColumn<QString>("storedCurrent");

        QTest::newRow("current listed") << deliveredRows << std::optional(u"C"_s)
                                        << std::optional(2) << u"A"_s << u"C"_s << u"C"_s;
        // D is not listed, so there is no type to open an editor with, but the default library A
        // becomes the current one and is stored in place of D.
        QTest::newRow("current not listed") << deliveredRows << std::optional(u"D"_s)
                                            << std::optional<int>() << u"A"_s << u"A"_s << u"A"_s;
        // With no library at all, the stored name A is cleared too, so that it does not point at a
        // library that is gone.
        QTest::newRow("empty RecordBase")
            << QList<CatalogueRow>() << std::optional(u"A"_s) << std::optional<int>() << QString()
            << QString() << QString();
        // A and E both have type 1, and the later row, E, becomes the default. The current library
        // B is listed and stays current, with its own type 7.
        QTest::newRow("last default wins")
            << QList<CatalogueRow>{{u"A"_s, 1}, {u"B"_s, 7}, {u"E"_s, 1}} << std::optional(u"B"_s)
            << std::optional(7) << u"E"_s << u"B"_s << u"B"_s;
    }

    void selectsTheStartLibrary()
    {
        QFETCH(QList<CatalogueRow>, rows);
        QFETCH(std::optional<QString>, current);
        QFETCH(std::optional<int>, editorType);
        QFETCH(QString, defaultLibrary);
        QFETCH(QString, currentLibrary);
        QFETCH(QString, storedCurrent);

        const QString path = makeCatalogue(rows, current);
        Installation installation = m_folder->installation();
        {
            Catalogue catalogue(path);
            // The call both returns the type and changes the installation and the database, so all
            // three are checked: the type here, the other two after the block has closed the
            // catalogue.
            QCOMPARE(SelectStartLibrary(catalogue, catalogue.ListLibraries(), installation),
                     editorType);
        }
        QCOMPARE(installation.defaultLibrary, defaultLibrary);
        QCOMPARE(installation.currentLibrary, currentLibrary);
        QCOMPARE(queryCatalogue(path, u"select cName from CurrentRecordBase"_s), storedCurrent);
    }

    void theNextStartOpensTheStoredDefault()
    {
        const QString path = makeCatalogue(deliveredRows, u"D"_s);
        Installation installation = m_folder->installation();
        Catalogue catalogue(path);
        // The first start finds D unlisted, returns no type and stores A. The second start, on the
        // same database, finds A and returns its type, 1.
        QCOMPARE(SelectStartLibrary(catalogue, catalogue.ListLibraries(), installation),
                 std::optional<int>());
        QCOMPARE(SelectStartLibrary(catalogue, catalogue.ListLibraries(), installation),
                 std::optional(1));
        QCOMPARE(installation.currentLibrary, u"A"_s);
    }

    void switchingClosesTheEditorBeforeTheLibraryChanges()
    {
        const QString path = makeCatalogue(deliveredRows, u"A"_s);
        Installation installation = m_folder->installation(u"A"_s);
        Catalogue catalogue(path);
        QStringList steps;
        // Both callbacks write down the current library at the moment they are called. That shows
        // the order: closing still sees A, so the editor can finish with its own library, and
        // opening already sees C.
        const auto close = [&] { steps.append(u"close in "_s + installation.currentLibrary); };
        const auto open = [&](int type) {
            steps.append(u"open %1 type %2"_s.arg(installation.currentLibrary).arg(type));
        };

        QCOMPARE(SwitchLibrary(catalogue, installation, u"C"_s, close, open),
                 SwitchOutcome::Switched);
        QCOMPARE(steps, QStringList({u"close in A"_s, u"open C type 2"_s}));
        QCOMPARE(queryCatalogue(path, u"select cName from CurrentRecordBase"_s), u"C"_s);

        steps.clear();
        // Neither of these two outcomes may call back: an editor closed here would not be opened
        // again. An unknown name also leaves C as the current library.
        QCOMPARE(SwitchLibrary(catalogue, installation, u"C"_s, close, open),
                 SwitchOutcome::AlreadyCurrent);
        QCOMPARE(SwitchLibrary(catalogue, installation, u"Gone"_s, close, open),
                 SwitchOutcome::NotInCatalogue);
        QCOMPARE(steps, QStringList());
        QCOMPARE(installation.currentLibrary, u"C"_s);
    }

    void aFailedSwitchKeepsTheLibraryCurrent()
    {
        const QString path = makeCatalogue(deliveredRows, u"A"_s);
        Installation installation = m_folder->installation(u"A"_s);
        Catalogue catalogue(path);
        // Without this table the new choice cannot be stored, so the switch fails after the editor
        // has been closed. The check on the answer makes sure the table was really dropped.
        QVERIFY(!queryCatalogue(path, u"drop table CurrentRecordBase"_s).startsWith(u"error"_s));
        bool closed = false;
        bool opened = false;
        QVERIFY_THROWS_EXCEPTION(Error, SwitchLibrary(
                                            catalogue, installation, u"B"_s, [&] { closed = true; },
                                            [&](int) { opened = true; }));
        // After the error the editor is closed and no other is open, while the installation still
        // names A. A caller that catches the error therefore finds the old library current but has
        // no editor on it.
        QVERIFY(closed);
        QVERIFY(!opened);
        QCOMPARE(installation.currentLibrary, u"A"_s);
    }
};

} // namespace ivr::test

QTEST_GUILESS_MAIN(ivr::test::CatalogueTest)
#include "tst_catalogue.moc"
