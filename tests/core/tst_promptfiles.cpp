/*
 * Checks how prompt names and prompt files relate to one source folder: finding a typed name,
 * deciding whether a box's text is to be stored, proposing a free name for a file or a spoken
 * text, and copying a chosen file in. Each test builds a fresh SourceFolder on disk and hands its
 * path to the function under test, so no row depends on another. Files placed beside and below src
 * make sure that a rejected path is rejected for being a path and not because nothing is there. A
 * slot ending in _data fills the table that Qt Test feeds row by row to the slot of the same name.
 */
#include "editor/promptfiles.h"
#include "settings/error.h"
#include "support/programfolder.h"

#include <QDir>
#include <QFileInfo>
#include <QTest>

using namespace Qt::Literals::StringLiterals;
using ivr::PromptStoreDecision;
using Outcome = ivr::PromptStoreDecision::Outcome;

// Makes the enum known to Qt's meta-type system, which addColumn<Outcome> and QFETCH use to carry
// it from a data row to the test.
Q_DECLARE_METATYPE(Outcome)

namespace {

// A source folder "src" holding the given files (a name ending in "/" is a folder), beside a
// folder "other" with a file other.mp3 and a file outside.mp3 in the program folder itself.
class SourceFolder
{
public:
    // The listed files all get the same bytes, "ID3", while other/other.mp3 gets "new", so a test
    // can tell a copied file from one that was there before.
    explicit SourceFolder(const QStringList& files)
    {
        m_folder.makeFolder(u"src"_s);
        for (const QString& file : files) {
            // A listed name is created as it stands: "dir.mp3/" becomes a folder whose name looks
            // like a prompt file's.
            if (file.endsWith(u'/'))
                m_folder.makeFolder(u"src/"_s + file);
            else
                m_folder.writeFile(u"src/"_s + file, "ID3");
        }
        // Reached from src as ../outside.mp3. It exists in every test, so an empty answer for that
        // path is a refusal and not a missing file.
        m_folder.writeFile(u"outside.mp3"_s, "ID3");
        // No makeFolder call precedes this for sub, nor for other below, so writeFile has to
        // create missing parent folders itself.
        m_folder.writeFile(u"src/sub/inner.mp3"_s, "ID3");
        m_folder.writeFile(u"other/other.mp3"_s, "new");
    }

    QString path() const { return m_folder.filePath(u"src"_s); }
    // Relative to the program folder, not to src: callers write "src/Welcome.mp3" or
    // "other/other.mp3".
    QString filePath(const QString& relative) const { return m_folder.filePath(relative); }

private:
    // Owns the folder on disk, so paths taken from a SourceFolder are of use only while that
    // object lives.
    ivr::test::TemporaryProgramFolder m_folder;
};

} // namespace

class TestPromptFiles : public QObject
{
    Q_OBJECT

private slots:
    void PromptFileExists_data()
    {
        QTest::addColumn<QStringList>("files");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("expected");

        const QStringList welcome{u"Welcome.mp3"_s};
        QTest::newRow("extension added, folder's spelling returned")
            << welcome << u"welcome"_s << u"Welcome.mp3"_s;
        // The name already contains .mp3 in some letter case, so it is looked up as welcome.MP3
        // and not as welcome.MP3.mp3.
        QTest::newRow("extension in any case is not added again")
            << welcome << u"welcome.MP3"_s << u"Welcome.mp3"_s;
        // The counterpart of the row above: the lookup is for welcome.MP3, and the longer name on
        // disk must not satisfy it.
        QTest::newRow("no second extension even when only that file exists")
            << QStringList{u"welcome.MP3.mp3"_s} << u"welcome.MP3"_s << QString();
        // The extension counts as present even in the middle of a name: X.MP3.bak is not turned
        // into X.MP3.bak.mp3 and matches x.mp3.bak without regard to case.
        QTest::newRow(".mp3 anywhere in the name")
            << QStringList{u"x.mp3.bak"_s} << u"X.MP3.bak"_s << u"x.mp3.bak"_s;
        // Both files differ only in case, so this row needs a case-sensitive file system to have
        // two of them. A search that took the first match without regard to case could return
        // welcome.mp3.
        QTest::newRow("exact spelling wins over a case variant")
            << QStringList{u"welcome.mp3"_s, u"Welcome.mp3"_s} << u"Welcome"_s << u"Welcome.mp3"_s;
        QTest::newRow("not there") << welcome << u"Goodbye"_s << QString();
        QTest::newRow("star is no wildcard") << welcome << u"*"_s << QString();
        QTest::newRow("question mark is no wildcard") << welcome << u"W?lcome"_s << QString();
        // With * as a wildcard a.mp3 would match too; only the file really called *.mp3 may be
        // returned.
        QTest::newRow("wildcard characters match literally")
            << QStringList{u"*.mp3"_s, u"a.mp3"_s} << u"*"_s << u"*.mp3"_s;
        // Read as a pattern, [ab].mp3 would match a.mp3 and not the file that bears this very
        // name.
        QTest::newRow("brackets match literally")
            << QStringList{u"a.mp3"_s, u"[ab].mp3"_s} << u"[ab].mp3"_s << u"[ab].mp3"_s;
        // The name becomes dir.mp3, which exists but is a folder, so existence alone is not
        // enough.
        QTest::newRow("a folder is no prompt file")
            << QStringList{u"dir.mp3/"_s} << u"dir"_s << QString();
        QTest::newRow("parent folder") << welcome << u"../outside"_s << QString();
        QTest::newRow("parent folder, backslash") << welcome << u"..\\outside.mp3"_s << QString();
        // src/sub/inner.mp3 does exist; a prompt has to lie directly in the source folder to be
        // found.
        QTest::newRow("sub-folder") << welcome << u"sub/inner"_s << QString();
        // ".." plus ".mp3" gives "...mp3", and that file is there, yet the name is refused.
        QTest::newRow("dot dot alone") << QStringList{u"...mp3"_s} << u".."_s << QString();
        QTest::newRow("dots inside a name are no parent folder")
            << QStringList{u"Please hold....mp3"_s} << u"please hold..."_s
            << u"Please hold....mp3"_s;
        QTest::newRow("empty name") << welcome << QString() << QString();
    }

    void PromptFileExists()
    {
        QFETCH(QStringList, files);
        QFETCH(QString, name);
        QFETCH(QString, expected);
        const SourceFolder folder(files);
        QCOMPARE(ivr::PromptFileExists(folder.path(), name), expected);
    }

    void aMissingSourceFolderHoldsNothing()
    {
        const SourceFolder folder({u"Welcome.mp3"_s});
        // A folder that does not exist gives the same empty answer as a name that is not found,
        // with no error to catch.
        QCOMPARE(ivr::PromptFileExists(folder.path() + u"/missing"_s, u"Welcome"_s), QString());
        // QDir reads an empty path as the current directory, so an empty source folder is a case
        // of its own and must find nothing.
        QCOMPARE(ivr::PromptFileExists(QString(), u"outside"_s), QString());
    }

    void decidePromptStore_data()
    {
        QTest::addColumn<QString>("boxText");
        QTest::addColumn<QString>("lastStored");
        QTest::addColumn<Outcome>("outcome");
        QTest::addColumn<QString>("value");

        QTest::newRow("unchanged")
            << u"Welcome.mp3"_s << u"Welcome.mp3"_s << Outcome::Unchanged << QString();
        // Blanks at the ends are dropped before the comparison, so retyping them does not count as
        // a change.
        QTest::newRow("unchanged but for blanks")
            << u"  Welcome.mp3 "_s << u"Welcome.mp3"_s << Outcome::Unchanged << QString();
        // The value to store is the folder's spelling, Welcome.mp3, and not the text typed.
        QTest::newRow("typed name found")
            << u"welcome "_s << QString() << Outcome::Store << u"Welcome.mp3"_s;
        // Value stays empty when nothing is found; only the outcome tells this apart from storing
        // an empty name.
        QTest::newRow("typed name not found")
            << u"Goodbye"_s << u"Welcome.mp3"_s << Outcome::NotFound << QString();
        QTest::newRow("a path is never found")
            << u"../outside"_s << QString() << Outcome::NotFound << QString();
        QTest::newRow("cleared box stores empty without a lookup")
            << u"   "_s << u"Welcome.mp3"_s << Outcome::Store << QString();
        // The trimmed text equals the empty last value, so the comparison wins over the rule that
        // a cleared box stores an empty name.
        QTest::newRow("blank box, nothing stored before")
            << u" "_s << QString() << Outcome::Unchanged << QString();
    }

    void decidePromptStore()
    {
        QFETCH(QString, boxText);
        QFETCH(QString, lastStored);
        QFETCH(Outcome, outcome);
        QFETCH(QString, value);
        const SourceFolder folder({u"Welcome.mp3"_s});
        const PromptStoreDecision decision =
            ivr::decidePromptStore(boxText, lastStored, folder.path());
        QCOMPARE(decision.outcome, outcome);
        QCOMPARE(decision.value, value);
    }

    void proposedPromptName_data()
    {
        QTest::addColumn<QString>("fileName");
        QTest::addColumn<int>("codePage");
        QTest::addColumn<QStringList>("files");
        QTest::addColumn<QString>("expected");

        // No character of the stem can be encoded, so the stem falls back to "prompt" instead of a
        // lone underscore.
        QTest::newRow("Chinese name under 1252")
            << u"欢迎词.mp3"_s << 1252 << QStringList() << u"prompt.mp3"_s;
        // Numbering starts at 2 and goes on to the first free name: prompt.mp3 and prompt 2.mp3
        // are taken, which leaves 3.
        QTest::newRow("Chinese name, prompt.mp3 taken")
            << u"欢迎词.mp3"_s << 1252 << QStringList{u"prompt.mp3"_s, u"prompt 2.mp3"_s}
            << u"prompt 3.mp3"_s;
        // The run of three characters becomes one underscore, not three, and the extension keeps
        // its capitals.
        QTest::newRow("letters kept around a Chinese run")
            << u"Intro 欢迎词 2.MP3"_s << 1252 << QStringList() << u"Intro _ 2.MP3"_s;
        // Three cases in one name: 1252 has ó and keeps it, ź loses its accent and becomes z, and
        // Ł, which has no decomposition into L and an accent, becomes an underscore.
        QTest::newRow("accents dropped where the code page lacks them")
            << u"Łódź.mp3"_s << 1252 << QStringList() << u"_ódz.mp3"_s;
        // Code page 950 can encode these full-width letters, so the name comes back unchanged; the
        // next row shows them turned into plain letters and digits where the code page lacks them.
        QTest::newRow("full-width letters narrowed")
            << u"ＡＢＣ.mp3"_s << 950 << QStringList() << u"ＡＢＣ.mp3"_s;
        QTest::newRow("full-width letters under 1252")
            << u"ＡＢＣ１.mp3"_s << 1252 << QStringList() << u"ABC1.mp3"_s;
        QTest::newRow("Korean under 936")
            << u"안녕 hello.mp3"_s << 936 << QStringList() << u"_ hello.mp3"_s;
    }

    // A name the library can hold, never one that would replace a file of the folder.
    void proposedPromptName()
    {
        QFETCH(QString, fileName);
        QFETCH(int, codePage);
        QFETCH(QStringList, files);
        QFETCH(QString, expected);
        SourceFolder folder(files);
        // The result is dereferenced without a check, so a row may use only a number that
        // codePageFromNumber knows, here 1252, 950 and 936.
        const ivr::CodePage page = *ivr::codePageFromNumber(codePage);
        const QString proposed = ivr::proposedPromptName(fileName, folder.path(), page);
        QCOMPARE(proposed, expected);
        // Tested apart from the expected text, so a row whose own expected name cannot be encoded,
        // or is already taken, fails as well.
        QVERIFY(ivr::isEncodable(proposed, page));
        QVERIFY(!QFileInfo::exists(folder.path() + u'/' + proposed));
    }

    void promptNameForText_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("codePage");
        QTest::addColumn<QStringList>("files");
        QTest::addColumn<QString>("expected");

        // The comma and the blank after it leave one blank between words, and the blank that
        // stands for the final sign is dropped.
        QTest::newRow("words, signs become blanks")
            << u"Welcome to ACME, please hold!"_s << 1252 << QStringList()
            << u"Welcome to ACME please hold.mp3"_s;
        // Up to the second "press" the text has 37 characters; " two" would make 41, so the name
        // ends before that word.
        QTest::newRow("cut between words at 40 characters")
            << u"For sales press one, for support press two, for anything else hold"_s << 1252
            << QStringList() << u"For sales press one for support press.mp3"_s;
        QTest::newRow("taken name gets a number")
            << u"Welcome"_s << 1252 << QStringList{u"Welcome.mp3"_s} << u"Welcome 2.mp3"_s;
        QTest::newRow("Chinese text under 936") << u"欢迎致电，请按1"_s << 936 << QStringList()
                                                << u"欢迎致电 请按1.mp3"_s;
        // Signs alone leave no words, and the answer is empty; there is no fallback to "prompt" as
        // in proposedPromptName.
        QTest::newRow("nothing to name it after") << u"?!  ..."_s << 1252 << QStringList()
                                                  << QString();
    }

    // Speak text... proposes a name from what is to be spoken, never one that is taken.
    void promptNameForText()
    {
        QFETCH(QString, text);
        QFETCH(int, codePage);
        QFETCH(QStringList, files);
        QFETCH(QString, expected);
        SourceFolder folder(files);
        const ivr::CodePage page = *ivr::codePageFromNumber(codePage);
        QCOMPARE(ivr::promptNameForText(text, folder.path(), page), expected);
    }

    void aFileOutsideTheSourceFolderIsCopiedIn()
    {
        const SourceFolder folder({u"other.mp3"_s});
        const QString chosen = folder.filePath(u"other/other.mp3"_s);
        QVERIFY(ivr::needsCopyIntoSourceFolder(chosen, folder.path()));
        ivr::copyIntoSourceFolder(chosen, folder.path());
        // The file of that name in the source folder is replaced.
        QCOMPARE(ivr::test::fileContents(folder.path() + u"/other.mp3"_s), QByteArray("new"));
        // Also shows that the copy leaves no extra file behind; sub is a folder and is not listed.
        QCOMPARE(QDir(folder.path()).entryList(QDir::Files), QStringList{u"other.mp3"_s});
    }

    void aFileOfTheSourceFolderIsNotCopied_data()
    {
        QTest::addColumn<QString>("spelling");
        QTest::newRow("plain") << u"src/Welcome.mp3"_s;
        // The detour goes through src/sub, which the fixture always creates, so the path resolves
        // to the same file.
        QTest::newRow("through a detour") << u"src/sub/../Welcome.mp3"_s;
        QTest::newRow("doubled separator") << u"src//Welcome.mp3"_s;
    }

    void aFileOfTheSourceFolderIsNotCopied()
    {
        QFETCH(QString, spelling);
        const SourceFolder folder({u"Welcome.mp3"_s});
        QVERIFY(!ivr::needsCopyIntoSourceFolder(folder.filePath(spelling), folder.path()));
        // A trailing separator on the folder's side must not make the two folders look different.
        QVERIFY(!ivr::needsCopyIntoSourceFolder(folder.filePath(u"src/Welcome.mp3"_s),
                                                folder.path() + u'/'));
    }

    void aFailedCopyNamesTheFileAndKeepsWhatWasThere_data()
    {
        QTest::addColumn<QString>("sourceFolder");
        QTest::addColumn<QString>("chosen");
        QTest::addColumn<QString>("named");

        QTest::newRow("source folder missing")
            << u"missing"_s << u"other/other.mp3"_s << u"missing"_s;
        // The source folder holds a folder called inner.mp3, just where the copy of
        // src/sub/inner.mp3 would have to go.
        QTest::newRow("a folder in the way")
            << u"src"_s << u"src/sub/inner.mp3"_s << u"inner.mp3"_s;
        QTest::newRow("chosen file gone") << u"src"_s << u"other/gone.mp3"_s << u"gone.mp3"_s;
    }

    void aFailedCopyNamesTheFileAndKeepsWhatWasThere()
    {
        QFETCH(QString, sourceFolder);
        QFETCH(QString, chosen);
        QFETCH(QString, named);
        const SourceFolder folder({u"inner.mp3/"_s});
        try {
            ivr::copyIntoSourceFolder(folder.filePath(chosen), folder.filePath(sourceFolder));
            // Reached only if the copy returned normally; QFAIL then records the failure and
            // leaves the test.
            QFAIL("the copy did not fail");
        } catch (const ivr::Error& error) {
            QVERIFY2(error.description().contains(named), qPrintable(error.description()));
        }
        // The folder in the way must survive in every row, and a missing source folder must not be
        // created by the attempt.
        QVERIFY(QFileInfo(folder.filePath(u"src/inner.mp3"_s)).isDir());
        QVERIFY(!QFileInfo::exists(folder.filePath(u"missing"_s)));
    }
};

// The class with Q_OBJECT is defined in this source file, so its moc output has to be included
// after it. The guiless main runs without a display.
QTEST_GUILESS_MAIN(TestPromptFiles)
#include "tst_promptfiles.moc"
