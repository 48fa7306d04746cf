/*
 * Checks that a recorded edit of the library's lib/config.ini can be taken back and done again.
 * Each test writes a file, opens Settings on an installation over it, makes its writes inside
 * SettingsEdit::record(), and compares raw file bytes after undo() and redo(). The table-driven
 * test wants the original and the edited bytes back exactly. The others cover an edit without
 * effect and entries written again between recording and undoing.
 */
#include "settings/profilestore.h"
#include "settings/settings.h"
#include "settings/settingsedit.h"
#include "support/programfolder.h"

#include <QTest>
#include <functional>

using namespace Qt::Literals::StringLiterals;
using ivr::Settings;
using ivr::SettingsEdit;
using ivr::test::TemporaryProgramFolder;

using Edit = std::function<void(const Settings&)>;
// addColumn<Edit>() accepts only types declared to the meta-type system, and a std::function type
// is not declared by itself.
Q_DECLARE_METATYPE(Edit)

class SettingsEditTest : public QObject
{
    Q_OBJECT

private:
    // One folder serves all tests and rows, so each test writes lib/config.ini anew before it
    // opens Settings.
    TemporaryProgramFolder m_folder;

    // Raw bytes, so that line endings, blanks and the encoding count in the comparisons.
    QByteArray fileBytes() const { return m_folder.readFile(u"lib/config.ini"_s); }

    // A library file without it gains it with its first write.
    const QByteArray codePageRecord = "[Library]\r\nCodePage=1252\r\n"_ba;

private slots:
    // Qt Test calls this before each test function and each data row. The store is shared by the
    // whole process, while every row puts different bytes at the same path.
    void init() { ivr::ProfileStore::shared().clear(); }

    void undoGivesTheBytesBackAndRedoTheEditedOnes_data()
    {
        QTest::addColumn<QByteArray>("file");
        QTest::addColumn<int>("languageIndex");
        QTest::addColumn<Edit>("edit");

        // No file in this table has a [Library] section, so each edit also adds the code page
        // record, and undo must take that away too.
        QTest::newRow("value replaced")
            << "[SYS]\r\nHoldTime=10\r\n"_ba << 0
            << Edit([](const Settings& s) { s.WriteSysValue(u"HoldTime"_s, u"12"_s); });
        // Restoring just the value 10 is not enough: the blanks around the equals sign and the
        // trailing tab must return as well.
        QTest::newRow("blanks around the old value")
            << "[SYS]\r\nHoldTime = 10  \t\r\nNoAnsTime=25\r\n"_ba << 0
            << Edit([](const Settings& s) { s.WriteSysValue(u"HoldTime"_s, u"12"_s); });
        QTest::newRow("value emptied")
            << "[FileName]\r\n12 =  a.mp3\r\n"_ba << 0
            << Edit([](const Settings& s) { s.WriteFileNameValue(u"12"_s, QString()); });
        QTest::newRow("key added between sections")
            << "[ListView]\r\nroot=1\r\n1=2\r\n[SYS]\r\nx=1\r\n"_ba << 0
            << Edit([](const Settings& s) { s.AddListValue(u"12"_s, u"5"_s); });
        QTest::newRow("section added")
            << "[ListView]\r\nroot=1\r\n"_ba << 0
            << Edit([](const Settings& s) { s.WriteNoDialValue(u"1"_s, u"n.mp3"_s); });
        QTest::newRow("section added with several keys")
            << "; comment\r\n[ListView]\r\nroot=1\r\n\r\n"_ba << 0 << Edit([](const Settings& s) {
                   s.WriteSysValue(u"operErrCnt"_s, u"3"_s);
                   s.WriteSysValue(u"HoldTime"_s, u"8"_s);
                   s.WriteFileNameValue(u"1_c0"_s, u"A"_s);
               });
        // Three writes in one recording: 2 leaves the list 1=2,1, then lists 12 and 121 are
        // emptied. A single undo() must bring back all three lines.
        QTest::newRow("lists of a deleted subtree")
            << "[ListView]\r\nroot=1\r\n1=2,1\r\n12=0,1\r\n121=5\r\n"_ba << 0
            << Edit([](const Settings& s) {
                   s.RemoveListValue(u"1"_s, u"2"_s);
                   s.WriteListValue(u"12"_s, QString());
                   s.WriteListValue(u"121"_s, QString());
               });
        QTest::newRow("line feeds only") << "[SYS]\nx=1\n"_ba << 0 << Edit([](const Settings& s) {
            s.WriteSysValue(u"y"_s, u"2"_s);
            s.WriteSysValue(u"x"_s, u"3"_s);
        });
        // The only row with language index 1. The old name is stored in GBK bytes, and the edit
        // both replaces it and adds a second Chinese name.
        QTest::newRow("GBK") << "[FileName]\r\n1=\xbb\xb6\xd3\xad.mp3\r\n"_ba << 1
                             << Edit([](const Settings& s) {
                                    s.WriteFileNameValue(u"1"_s, u"欢迎词.mp3"_s);
                                    s.WriteFileNameValue(u"2"_s, u"再见.mp3"_s);
                                });
    }

    void undoGivesTheBytesBackAndRedoTheEditedOnes()
    {
        QFETCH(QByteArray, file);
        QFETCH(int, languageIndex);
        QFETCH(Edit, edit);
        m_folder.writeFile(u"lib/config.ini"_s, file);
        const ivr::Installation installation = m_folder.installation(u"lib"_s, languageIndex);
        const Settings settings(installation);

        const SettingsEdit recorded = SettingsEdit::record(settings, [&] { edit(settings); });
        const QByteArray edited = fileBytes();
        // Without a real change the comparisons after undo() and redo() would prove nothing.
        QVERIFY(edited != file);
        QVERIFY(recorded.changedFile());

        QVERIFY(recorded.undo());
        QCOMPARE(fileBytes(), file);
        QVERIFY(recorded.redo());
        QCOMPARE(fileBytes(), edited);
        // A second undo shows that redo leaves the record usable.
        QVERIFY(recorded.undo());
        QCOMPARE(fileBytes(), file);
    }

    // The files below record their code page already: the entries compared are the edit's alone.
    void anEditThatWritesTheSameValueChangesNothing()
    {
        m_folder.writeFile(u"lib/config.ini"_s, "[SYS]\r\nx=1\r\n"_ba + codePageRecord);
        const ivr::Installation installation = m_folder.installation(u"lib"_s);
        const Settings settings(installation);
        const SettingsEdit recorded =
            SettingsEdit::record(settings, [&] { settings.WriteSysValue(u"x"_s, u"1"_s); });
        QVERIFY(!recorded.changedFile());
        // Undoing an edit without changes succeeds and writes nothing different.
        QVERIFY(recorded.undo());
        QCOMPARE(fileBytes(), "[SYS]\r\nx=1\r\n"_ba + codePageRecord);
    }

    void otherEntriesChangedSinceAreKept()
    {
        m_folder.writeFile(u"lib/config.ini"_s, "[SYS]\r\nx=1\r\ny=1\r\n"_ba + codePageRecord);
        const ivr::Installation installation = m_folder.installation(u"lib"_s);
        const Settings settings(installation);
        const SettingsEdit recorded =
            SettingsEdit::record(settings, [&] { settings.WriteSysValue(u"x"_s, u"2"_s); });
        // Neither entry belongs to the recorded edit: y is changed and z is added later. Undo
        // therefore turns only x from 2 back to 1, instead of restoring the whole earlier file.
        settings.WriteSysValue(u"y"_s, u"7"_s);
        settings.WriteSysValue(u"z"_s, u"9"_s);

        QVERIFY(recorded.undo());
        QCOMPARE(fileBytes(), "[SYS]\r\nx=1\r\ny=7\r\nz=9\r\n"_ba + codePageRecord);
        QVERIFY(recorded.redo());
        QCOMPARE(fileBytes(), "[SYS]\r\nx=2\r\ny=7\r\nz=9\r\n"_ba + codePageRecord);
    }

    void anEntryOfTheEditChangedSinceIsNeverOverwritten()
    {
        m_folder.writeFile(u"lib/config.ini"_s, "[SYS]\r\nx=1\r\n"_ba + codePageRecord);
        const ivr::Installation installation = m_folder.installation(u"lib"_s);
        const Settings settings(installation);
        const SettingsEdit recorded = SettingsEdit::record(settings, [&] {
            settings.WriteSysValue(u"x"_s, u"2"_s);
            settings.WriteSysValue(u"new"_s, u"3"_s);
        });
        settings.WriteSysValue(u"new"_s, u"4"_s);
        const QByteArray changedSince = fileBytes();
        // The edit left new=3 but the file now says 4, so undo refuses as a whole: x stays 2
        // although nobody touched it since.
        QVERIFY(!recorded.undo());
        QCOMPARE(fileBytes(), changedSince);

        // The same holds for doing it again after an undo.
        settings.WriteSysValue(u"new"_s, u"3"_s);
        // With 3 written back, the entry again equals what the edit left. The present value
        // decides, not whether something was written in between.
        QVERIFY(recorded.undo());
        QCOMPARE(fileBytes(), "[SYS]\r\nx=1\r\n"_ba + codePageRecord);
        settings.WriteSysValue(u"x"_s, u"5"_s);
        // Redo expects x=1, the value from before the edit, and finds 5. It then leaves out new=3
        // as well.
        QVERIFY(!recorded.redo());
        QCOMPARE(fileBytes(), "[SYS]\r\nx=5\r\n"_ba + codePageRecord);
    }
};

QTEST_GUILESS_MAIN(SettingsEditTest)
#include "tst_settingsedit.moc"
