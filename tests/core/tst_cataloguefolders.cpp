/*
 * Checks how library folders are judged by name, made, renamed and deleted, and how the PBX model
 * list is read from the global settings. Each test that touches the disk builds its own temporary
 * program folder, calls the catalogue functions on it and then looks at the disk again, so no test
 * needs another's files. Refusals are checked twice: for the Error itself and for what must still
 * be, or not be, on disk afterwards. What the tests do share is the process's profile store, which
 * is emptied before each of them.
 */
#include "catalogue/libraryfolders.h"
#include "catalogue/libraryname.h"
#include "catalogue/pbxmodels.h"
#include "settings/error.h"
#include "settings/profilestore.h"
#include "settings/settings.h"
#include "support/programfolder.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTest>

using namespace Qt::Literals::StringLiterals;

namespace ivr::test {

class CatalogueFoldersTest : public QObject
{
    Q_OBJECT

private:
    // Follows links, so a link whose target is gone counts as absent here.
    static bool exists(const TemporaryProgramFolder& folder, const QString& relativePath)
    {
        return QFileInfo::exists(folder.filePath(relativePath));
    }

    // Puts one file at the top and one a level down, so a test can tell a half-done deletion from
    // one that never began.
    static void makeLibrary(const TemporaryProgramFolder& folder, const QString& name)
    {
        folder.writeFile(name + u"/config.ini"_s, "[PbxType]\r\njx=0\r\n");
        folder.writeFile(name + u"/src/1.mp3"_s, "ID3");
        folder.makeFolder(name + u"/RAZUDUZU"_s);
    }

private slots:
    // Qt Test runs this before each test function and each data row, so settings read from one
    // temporary folder cannot serve the next.
    void init() { ProfileStore::shared().clear(); }

    void judgesLibraryNames_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("valid");
        QTest::newRow("plain") << u"Sales"_s << true;
        QTest::newRow("chinese") << u"总机语音"_s << true;
        QTest::newRow("apostrophe") << u"O'Neil"_s << true;
        // Blanks are judged by their place: inside or in front they pass, at the end they do not.
        QTest::newRow("inner blank and dot") << u"Night v1.2 menu"_s << true;
        QTest::newRow("leading blank") << u" Sales"_s << true;
        QTest::newRow("empty") << QString() << false;
        QTest::newRow("only blanks") << u"   "_s << false;
        QTest::newRow("dot") << u"."_s << false;
        QTest::newRow("two dots") << u".."_s << false;
        QTest::newRow("ends in dot") << u"Sales."_s << false;
        QTest::newRow("ends in blank") << u"Sales "_s << false;
        QTest::newRow("tab") << u"Sa\tles"_s << false;
        // One row for each of the nine characters, set between two letters so that its place at an
        // end cannot be the cause.
        for (const QChar c : u"\\/:*?\"<>|"_s)
            QTest::addRow("contains %c", c.toLatin1()) << (u"a"_s + c + u"b"_s) << false;
    }

    void judgesLibraryNames()
    {
        QFETCH(QString, name);
        QFETCH(bool, valid);
        QCOMPARE(isValidLibraryName(name), valid);
    }

    void createsALibraryFromTheModelTemplate_data()
    {
        QTest::addColumn<int>("languageIndex");
        QTest::addColumn<QByteArray>("templateBytes");
        QTest::addColumn<QByteArray>("settings"); // of the new library

        // The template's bytes must come through unchanged, with a [Library] section appended
        // whose code page follows the language index: 0 gives 1252, 1 gives 936, 2 gives 950.
        const QByteArray plain = "[PbxType]\r\njx=1\r\n[SYS]\r\nHoldTime=7\r\n";
        QTest::newRow("English") << 0 << plain << plain + "[Library]\r\nCodePage=1252\r\n";
        QTest::newRow("Simplified Chinese")
            << 1 << plain << plain + "[Library]\r\nCodePage=936\r\n";
        QTest::newRow("Traditional Chinese")
            << 2 << plain << plain + "[Library]\r\nCodePage=950\r\n";
        // Its bytes are in that code page, whatever the interface's.
        const QByteArray recorded = "[Library]\r\nCodePage=950\r\n[SYS]\r\nHoldTime=7\r\n";
        // Index 1 alone would give 936; the 950 already in the template wins, and no second entry
        // is added.
        QTest::newRow("template that records its own") << 1 << recorded << recorded;
    }

    void createsALibraryFromTheModelTemplate()
    {
        QFETCH(int, languageIndex);
        QFETCH(QByteArray, templateBytes);
        QFETCH(QByteArray, settings);
        TemporaryProgramFolder folder;
        folder.writeFile(u"config/1/config.ini"_s, templateBytes);
        createLibraryFolder(folder.installation(QString(), languageIndex), u"New one"_s, 1);
        QCOMPARE(folder.readFile(u"New one/config.ini"_s), settings);
        // The code page goes into the copy only, as later libraries start from the same template.
        QCOMPARE(folder.readFile(u"config/1/config.ini"_s), templateBytes);
        QVERIFY(QFileInfo(folder.filePath(u"New one/src"_s)).isDir());
        QVERIFY(QFileInfo(folder.filePath(u"New one/RAZUDUZU"_s)).isDir());
        // Hidden files are listed too, so a leftover temporary file would fail this.
        QCOMPARE(QDir(folder.filePath(u"New one"_s)).entryList(QDir::Files | QDir::Hidden),
                 QStringList{u"config.ini"_s});
    }

    void aMissingTemplateCreatesNothing()
    {
        TemporaryProgramFolder folder;
        // Model 0 has a template, so the failure for model 3 also shows that no other model's
        // template is used instead.
        folder.writeFile(u"config/0/config.ini"_s, "[PbxType]\r\njx=0\r\n");
        try {
            createLibraryFolder(folder.installation(), u"New"_s, 3);
            QFAIL("a library was made without its template");
        } catch (const Error& error) {
            QVERIFY2(error.description().contains(u"config/3/config.ini"_s),
                     qPrintable(error.description()));
        }
        QVERIFY(!exists(folder, u"New"_s));
    }

    void aFolderThatCannotBeMadeIsAnError()
    {
        TemporaryProgramFolder folder;
        folder.writeFile(u"config/0/config.ini"_s, "[PbxType]\r\njx=0\r\n");
        // A plain file holds the name, and the template is present, so the name is the one cause
        // of the Error.
        folder.writeFile(u"Taken"_s, "a file, not a folder");
        QVERIFY_THROWS_EXCEPTION(Error, createLibraryFolder(folder.installation(), u"Taken"_s, 0));
        QCOMPARE(folder.readFile(u"Taken"_s), QByteArray("a file, not a folder"));
    }

    void deletesALibraryFolderWithItsContent()
    {
        TemporaryProgramFolder folder;
        makeLibrary(folder, u"Old"_s);
        makeLibrary(folder, u"Keep"_s);
        deleteLibraryFolder(folder.path(), u"Old"_s);
        QVERIFY(!exists(folder, u"Old"_s));
        QVERIFY(exists(folder, u"Keep/src/1.mp3"_s));
        // Already gone: nothing left to do.
        deleteLibraryFolder(folder.path(), u"Old"_s);
    }

    // The protected file lies in src, while config.ini could be deleted. Both must remain, so the
    // tree has to be checked before the first removal.
    void aWriteProtectedFileStopsTheDeletionBeforeAnythingGoes()
    {
        TemporaryProgramFolder folder;
        makeLibrary(folder, u"Old"_s);
        const QString protectedFile = folder.filePath(u"Old/src/1.mp3"_s);
        QVERIFY(QFile::setPermissions(protectedFile, QFileDevice::ReadOwner));
        try {
            deleteLibraryFolder(folder.path(), u"Old"_s);
            QFAIL("a write-protected file was deleted");
        } catch (const Error& error) {
            QVERIFY2(error.description().contains(u"1.mp3"_s), qPrintable(error.description()));
        }
        QVERIFY(exists(folder, u"Old/config.ini"_s));
        QVERIFY(exists(folder, u"Old/src/1.mp3"_s));
    }

    void onlyPlainLibraryFoldersAreTouched_data()
    {
        QTest::addColumn<QString>("name");
        // The target is a real library, so a check that follows links would accept it and reach
        // outside the program folder.
        QTest::newRow("link to a folder outside") << u"Linked"_s;
        QTest::newRow("parent folder") << u".."_s;
        QTest::newRow("path below") << u"Keep/src"_s;
        QTest::newRow("file") << u"notes.txt"_s;
    }

    void onlyPlainLibraryFoldersAreTouched()
    {
        QFETCH(QString, name);
        TemporaryProgramFolder folder;
        TemporaryProgramFolder outside;
        makeLibrary(folder, u"Keep"_s);
        makeLibrary(outside, u"Precious"_s);
        folder.writeFile(u"notes.txt"_s, "notes");
        QVERIFY(QFile::link(outside.filePath(u"Precious"_s), folder.filePath(u"Linked"_s)));

        // Deletion and renaming must refuse on their own, without relying on the caller to ask
        // isLibraryFolder first.
        QVERIFY(!isLibraryFolder(folder.path(), name));
        QVERIFY_THROWS_EXCEPTION(Error, deleteLibraryFolder(folder.path(), name));
        QVERIFY_THROWS_EXCEPTION(Error, renameLibraryFolder(folder.path(), name, u"Moved"_s));
        QVERIFY(exists(outside, u"Precious/src/1.mp3"_s));
        QVERIFY(exists(folder, u"Keep/src/1.mp3"_s));
        QVERIFY(exists(folder, u"notes.txt"_s));
        // Looks at the entry itself, so it fails if the link was removed or replaced by its
        // target.
        QVERIFY(QFileInfo(folder.filePath(u"Linked"_s)).isSymLink());
        QVERIFY(!exists(folder, u"Moved"_s));
    }

    void renamesALibraryFolder()
    {
        TemporaryProgramFolder folder;
        makeLibrary(folder, u"Old"_s);
        QVERIFY(isLibraryFolder(folder.path(), u"Old"_s));
        renameLibraryFolder(folder.path(), u"Old"_s, u"New's"_s);
        QVERIFY(!exists(folder, u"Old"_s));
        QVERIFY(exists(folder, u"New's/src/1.mp3"_s));
    }

    void renamingOntoAnExistingEntryIsRefused()
    {
        TemporaryProgramFolder folder;
        makeLibrary(folder, u"Old"_s);
        folder.writeFile(u"Taken"_s, "file");
        QVERIFY(existsInProgramFolder(folder.path(), u"Taken"_s));
        QVERIFY_THROWS_EXCEPTION(Error, renameLibraryFolder(folder.path(), u"Old"_s, u"Taken"_s));
        // Nothing is in the way here: the slash alone makes the new name unusable.
        QVERIFY_THROWS_EXCEPTION(Error, renameLibraryFolder(folder.path(), u"Old"_s, u"a/b"_s));
        QVERIFY(exists(folder, u"Old/config.ini"_s));
        QCOMPARE(folder.readFile(u"Taken"_s), QByteArray("file"));
    }

    void aBrokenLinkCountsAsAnExistingEntry()
    {
        TemporaryProgramFolder folder;
        // The target was never made, so a check that follows the link would call the name free
        // although an entry holds it.
        QVERIFY(QFile::link(folder.filePath(u"nowhere"_s), folder.filePath(u"Dangling"_s)));
        QVERIFY(existsInProgramFolder(folder.path(), u"Dangling"_s));
        QVERIFY(!existsInProgramFolder(folder.path(), u"Absent"_s));
    }

    void listsThePbxModels_data()
    {
        QTest::addColumn<QByteArray>("globalSettings");
        QTest::addColumn<QStringList>("models");
        // num is the highest index, not a count: 2 asks for p0, p1 and p2, and the absent p2 gives
        // M408J-TQ.
        QTest::newRow("num 2, p2 missing")
            << QByteArray("[PbxType]\r\nnum=2\r\np0=A-1\r\np1=B-2\r\n")
            << QStringList({u"A-1"_s, u"B-2"_s, u"M408J-TQ"_s});
        QTest::newRow("num missing")
            << QByteArray("[PbxType]\r\np0=A-1\r\n") << QStringList({u"A-1"_s});
        // 0.5 goes to 0, the even neighbour, which leaves p0 alone; rounding half up would give 1
        // and add B-2.
        QTest::newRow("num rounds half to even")
            << QByteArray("[PbxType]\r\nnum=0.5\r\np0=A-1\r\np1=B-2\r\n")
            << QStringList({u"A-1"_s});
        // A negative num acts like 0, so p0 is still listed.
        QTest::newRow("negative num")
            << QByteArray("[PbxType]\r\nnum=-3\r\np0=A-1\r\n") << QStringList({u"A-1"_s});
    }

    void listsThePbxModels()
    {
        QFETCH(QByteArray, globalSettings);
        QFETCH(QStringList, models);
        TemporaryProgramFolder folder;
        folder.writeFile(u"config/config.ini"_s, globalSettings);
        const Installation installation = folder.installation();
        QCOMPARE(pbxModelNames(Settings(installation)), models);
    }

    void aHugeModelCountStopsAtTheLastModelIndex()
    {
        TemporaryProgramFolder folder;
        folder.writeFile(u"config/config.ini"_s, "[PbxType]\r\nnum=100000\r\np254=Last\r\n");
        const Installation installation = folder.installation();
        const QStringList models = pbxModelNames(Settings(installation));
        // The index stops at 254 whatever num says, and 0 to 254 makes 255 entries, the last of
        // them p254.
        QCOMPARE(models.size(), 255);
        QCOMPARE(models.last(), u"Last"_s);
    }
};

} // namespace ivr::test

QTEST_GUILESS_MAIN(ivr::test::CatalogueFoldersTest)
#include "tst_cataloguefolders.moc"
