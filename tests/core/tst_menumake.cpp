/*
 * Checks the way from settings text to a voice file set on disk, and the refusals that must leave
 * the disk as it was. A MenuMakeFixture supplies settings, folders and inputs; MenuMake goes from
 * there to the files in one call, while tests that look at the plan first call BuildMenuPlan and
 * then writeVoiceSet. Expected folders are lists of "name size" strings in name order, so one
 * comparison covers names, sizes and leftovers. Where Make must refuse, errorOf turns the
 * exception into text, and the tests then check that nothing was written. No fixture is shared
 * between tests.
 */
#include "settings/error.h"
#include "settings/language.h"
#include "tst_menumakefixture.h"
#include "voiceset/menumake.h"
#include "voiceset/outputfolderguard.h"
#include "voiceset/planreport.h"
#include "voiceset/segmentmake.h"
#include "voiceset/voicesetwriter.h"

#include <QDir>
#include <QTest>

using namespace Qt::Literals::StringLiterals;
using namespace ivr;

namespace {

// Both constants have the "name size" form that MenuMakeFixture::listing returns. The system file
// is empty and carries its values in its name; the tone file has 100 bytes unless a test replaces
// it.
const QString defaultSystemFile = u"Y40006AP.mp3 0"_s;
const QString toneFile = u"SFTONE.wav 100"_s;

// Returns the description of a thrown Error, or an empty string when the action succeeds. A caller
// that looks for a text in the result therefore also fails when nothing was thrown. Exceptions of
// other types are not caught here and fail the test by themselves.
QString errorOf(const std::function<void()>& action)
{
    try {
        action();
    } catch (const Error& error) {
        return error.description();
    }
    return QString();
}

} // namespace

// Slots ending in _data fill the table for the slot of the same name, which Qt Test then runs once
// for each row. The column names and types there must match the QFETCH calls.
class TestMenuMake : public QObject
{
    Q_OBJECT

private slots:
    // Each row: the library's settings file, prompts in the source folder ("name=size"),
    // built-in prompts in the tone folder, the tree's node keys, and the files Make leaves.
    void writesTheVoiceFileSet_data()
    {
        QTest::addColumn<QString>("settingsText");
        QTest::addColumn<QStringList>("prompts");
        QTest::addColumn<QStringList>("builtIn");
        QTest::addColumn<QStringList>("nodeKeys");
        QTest::addColumn<QStringList>("files");

        // Even without a node, Make leaves two files: the tone file and the system file. Their
        // sizes, 100 and 0, are part of every total below.
        QTest::newRow("empty tree") << u""_s << QStringList() << QStringList() << QStringList()
                                    << QStringList{toneFile, defaultSystemFile};
        // A class 0 root gets a file only for a reason: a prompt, or a code such as E in the row
        // after next. Code B alone is not enough, though it does appear in the name once there is
        // a prompt.
        QTest::newRow("class 0 root without prompt and code B: no file")
            << u"[ListView]\nroot=A\n[FileName]\nA_c0=B\n"_s << QStringList() << QStringList()
            << QStringList{u"A"_s} << QStringList{toneFile, defaultSystemFile};
        QTest::newRow("class 0 root with prompt")
            << u"[ListView]\nroot=A\n[FileName]\nA=a.mp3\nA_c0=B\n"_s << QStringList{u"a.mp3=300"_s}
            << QStringList() << QStringList{u"A"_s}
            << QStringList{u"A%%%%B%%.mp3 300"_s, toneFile, defaultSystemFile};
        // A marker is a file of 0 bytes whose name alone carries the operation. The root key fills
        // five characters with % and three characters for the codes follow: "A%%%%" and "E%%".
        QTest::newRow("class 0 root with code E: empty marker")
            << u"[ListView]\nroot=A\n[FileName]\nA_c0=E\n"_s << QStringList() << QStringList()
            << QStringList{u"A"_s} << QStringList{u"A%%%%E%%.mp3 0"_s, toneFile, defaultSystemFile};
        QTest::newRow("class 3 root with code F: empty marker")
            << u"[ListView]\nroot=A\nclassA=3\n[FileName]\nA_c0=F\n"_s << QStringList()
            << QStringList() << QStringList{u"A"_s}
            << QStringList{u"A%%%%F%%.mp3 0"_s, toneFile, defaultSystemFile};
        // Below a class 0 root the name starts with the rest of the key and puts the root letter
        // after it: A12 becomes "12A%%", then c0=B and c1=3 give "B3%". A1 has neither prompt nor
        // code and still gets a marker, unlike the root.
        QTest::newRow("class 0 child without prompt: empty marker")
            << u"[ListView]\nroot=A\nA=1\nA1=2\n[FileName]\nA12_c0=B\nA12_c1=3\n"_s << QStringList()
            << QStringList() << QStringList{u"A"_s, u"A1"_s, u"A12"_s}
            << QStringList{u"12A%%B3%.mp3 0"_s, u"1A%%%%%%.mp3 0"_s, toneFile, defaultSystemFile};
        // Below a class 1 root the key keeps its order, "A12%%", and the prompt comes from the
        // tone folder under the key's own name, A12.mp3, with no entry in the settings. The root
        // gets no file here even with code E.
        QTest::newRow("class 1 child: built-in prompt, root has no file")
            << u"[ListView]\nroot=A\nclassA=1\n[FileName]\nA_c0=E\nA12_c0=B\nA12_c1=3\n"_s
            << QStringList() << QStringList{u"A12.mp3=700"_s} << QStringList{u"A"_s, u"A12"_s}
            << QStringList{u"A12%%B3%.mp3 700"_s, toneFile, defaultSystemFile};
        // The stored c0=1 is not written as it stands: the [Oper] entry X1_S0_1 turns it into E,
        // so the name ends in "E%%". The prompt is the library's own, as for class 0.
        QTest::newRow("class 2 child with own prompt")
            << u"[ListView]\nroot=X\nclassX=2\n[FileName]\nX1=x.mp3\nX1_c0=1\n[Oper]\nX1_S0_1=E\n"_s
            << QStringList{u"x.mp3=55"_s} << QStringList() << QStringList{u"X"_s, u"X1"_s}
            << QStringList{toneFile, u"X1%%%E%%.mp3 55"_s, defaultSystemFile};
        // All three code places are used. The first two choices, 0 and 2, appear unchanged, while
        // the third is stored as 4 and appears as 5.
        QTest::newRow("class 3 root with choices")
            << u"[ListView]\nroot=K\nclassK=3\n[FileName]\nK=k.mp3\nK_c0=0\nK_c1=2\nK_c2=4\n"_s
            << QStringList{u"k.mp3=42"_s} << QStringList() << QStringList{u"K"_s}
            << QStringList{u"K%%%%025.mp3 42"_s, toneFile, defaultSystemFile};
        QTest::newRow("class 5 root: no file even with prompt")
            << u"[ListView]\nroot=Q\nclassQ=5\n[FileName]\nQ=q.mp3\nQ_c0=E\n"_s
            << QStringList{u"q.mp3=10"_s} << QStringList() << QStringList{u"Q"_s}
            << QStringList{toneFile, defaultSystemFile};
        // A no-dial file comes on top of the node's own file. Its name has a U after the key,
        // "1AU%%", and its codes and prompt come from the [NoDial] section. Without a prompt it is
        // an empty marker, as for A2 with C and 1: "2AU%%C1%".
        QTest::newRow("no-dial with prompt and without")
            << u"[ListView]\nroot=A\nA=1,2\n[FileName]\nA1_NoDial=1\nA2_NoDial=1\n"
               u"[NoDial]\nA1=n.mp3\nA1_c0=B\nA2_c0=C\nA2_c1=1\n"_s
            << QStringList{u"n.mp3=77"_s} << QStringList() << QStringList{u"A"_s, u"A1"_s, u"A2"_s}
            << QStringList{u"1A%%%%%%.mp3 0"_s,
                           u"1AU%%B%%.mp3 77"_s,
                           u"2A%%%%%%.mp3 0"_s,
                           u"2AU%%C1%.mp3 0"_s,
                           toneFile,
                           defaultSystemFile};
        // The switch is compared with a value and not just tested for being nonzero: 1 in the row
        // above turns the extra file on, 2 does not.
        QTest::newRow("no-dial switch 2 is off")
            << u"[ListView]\nroot=A\n[FileName]\nA_NoDial=2\n"_s << QStringList() << QStringList()
            << QStringList{u"A"_s} << QStringList{toneFile, defaultSystemFile};
        // Without stored values, each of the five U files shows the byte 03 twice. A byte becomes
        // two characters, one for each hex digit, counted up from '@': 0 is '@' and 3 is 'C', so
        // 03 03 reads "@C@C".
        QTest::newRow("model index 2 with default values")
            << u"[PbxType]\njx=2\n"_s << QStringList() << QStringList() << QStringList()
            << QStringList{toneFile,
                           u"U0@C@C%%.mp3 0"_s,
                           u"U1@C@C%%.mp3 0"_s,
                           u"U2@C@C%%.mp3 0"_s,
                           u"U3@C@C%%.mp3 0"_s,
                           u"U4@C@C%%.mp3 0"_s,
                           defaultSystemFile};
        // U0 joins extGroup0 and extGroup1: 13 and 5F become 1, 3, 5, 15 and so "ACEO". U1 to U4
        // join coRingExt0n and coRingExt1n for n from 0 to 3: 81 and 1F give "HAAO" in U1. In U4
        // only the second value is stored, so the default 03 stands before FF: "@COO".
        QTest::newRow("model index 2 with stored values")
            << u"[PbxType]\njx=2\n[SYS]\nextGroup0=13\nextGroup1=5F\ncoRingExt00=81\n"
               u"coRingExt10=1F\ncoRingExt13=FF\n"_s
            << QStringList() << QStringList() << QStringList()
            << QStringList{toneFile,
                           u"U0ACEO%%.mp3 0"_s,
                           u"U1HAAO%%.mp3 0"_s,
                           u"U2@C@C%%.mp3 0"_s,
                           u"U3@C@C%%.mp3 0"_s,
                           u"U4@COO%%.mp3 0"_s,
                           defaultSystemFile};
        QTest::newRow("other model index: no U files")
            << u"[PbxType]\njx=1\n"_s << QStringList() << QStringList() << QStringList()
            << QStringList{toneFile, defaultSystemFile};
    }
    void writesTheVoiceFileSet()
    {
        QFETCH(QString, settingsText);
        QFETCH(QStringList, prompts);
        QFETCH(QStringList, builtIn);
        QFETCH(QStringList, nodeKeys);
        QFETCH(QStringList, files);
        MenuMakeFixture fixture(settingsText);
        // A prompt is given as "name=size": section 0 is the file name, section 1 the number of
        // bytes to create.
        for (const QString& prompt : prompts)
            fixture.addPrompt(prompt.section(u'=', 0, 0), prompt.section(u'=', 1).toLongLong());
        for (const QString& prompt : builtIn)
            fixture.addToneFile(prompt.section(u'=', 0, 0), prompt.section(u'=', 1).toLongLong());

        const qint32 sizeTotal = MenuMake(fixture.settings, fixture.inputs(nodeKeys));

        QCOMPARE(MenuMakeFixture::listing(fixture.outputFolder()), files);
        // The total counts every file of the set, the tone file included. In the row with a.mp3
        // that is 300 + 100 + 0 = 400.
        qint64 expectedSize = 0;
        for (const QString& file : files)
            expectedSize += file.section(u' ', 1).toLongLong();
        QCOMPARE(sizeTotal, expectedSize);
    }

    void writesInCollectionOrder()
    {
        MenuMakeFixture fixture(u"[ListView]\nroot=A\n[FileName]\nA2=two.mp3\nA1=one.mp3\n"_s);
        fixture.addPrompt(u"one.mp3"_s, 1);
        fixture.addPrompt(u"two.mp3"_s, 2);
        QStringList written;
        // The folder listing is in name order and cannot show the order of writing, so the
        // callback records it. The tone file comes first, then the nodes in the order of the given
        // keys, A2 before A1, and the system file last. The root A has no prompt and no code and
        // so is not reported.
        MenuMake(fixture.settings, fixture.inputs({u"A"_s, u"A2"_s, u"A1"_s}),
                 [&written](qsizetype, qsizetype, const VoiceSetEntry& entry) {
                     written.append(entry.fileName);
                 });
        QCOMPARE(written, (QStringList{u"SFTONE.wav"_s, u"2A%%%%%%.mp3"_s, u"1A%%%%%%.mp3"_s,
                                       u"Y40006AP.mp3"_s}));
    }

    void systemFileCarriesTheShownValues()
    {
        // The settings hold other values than the shown ones, so a name built from the stored
        // operErrCnt=8 or HoldTime=3 would differ from the expected one.
        MenuMakeFixture fixture(u"[SYS]\noperErrCnt=8\nHoldTime=3\n"_s);
        MenuMakeInputs inputs = fixture.inputs({});
        inputs.shown.operErrCnt = 2;
        inputs.shown.followMe = 1;
        inputs.shown.waitDialTime = 4;
        inputs.shown.ringDealMode = -1;
        MenuMake(fixture.settings, inputs);
        // Compared with the default Y40006AP, the shown 2 and 4 appear as 3 and 5, one higher
        // each, and followMe appears as 1. The -1 is written with its sign, which makes the name
        // one character longer. "AP" stays, as the shown hold time was not changed.
        QCOMPARE(MenuMakeFixture::listing(fixture.outputFolder()),
                 (QStringList{toneFile, u"Y3-1105AP.mp3 0"_s}));
    }

    void replacesAnExistingSetWholeAndTrimsTheFolderName()
    {
        MenuMakeFixture fixture;
        QVERIFY(QDir().mkpath(fixture.outputFolder()));
        // The old file has a name that belongs to a voice file set, so Make may replace it without
        // being told to delete foreign files. It must be gone afterwards, since the new set has no
        // such node.
        MenuMakeFixture::writeFile(fixture.outputFolder() + u"/1A%%%E%%.mp3"_s, "old");
        MenuMakeInputs inputs = fixture.inputs({});
        inputs.shown.outputFolder = u"  "_s + fixture.outputFolder() + u" \t"_s;
        MenuMake(fixture.settings, inputs);
        QCOMPARE(MenuMakeFixture::listing(fixture.outputFolder()),
                 (QStringList{toneFile, defaultSystemFile}));
    }

    // Each row stops Make before it writes anything: the previous set stays byte for byte.
    void stopsAtTheFirstProblem_data()
    {
        QTest::addColumn<QString>("settingsText");
        QTest::addColumn<QStringList>("nodeKeys");
        QTest::addColumn<QString>("errorMentions");
        QTest::addColumn<QString>("holdTime");

        // The key field in a file name has five characters. The bad key stands between two good
        // ones, so a Make that wrote each node as it came to it would leave A1 behind.
        QTest::newRow("six-character key")
            << u"[ListView]\nroot=A\n[FileName]\nA1_c0=E\n"_s
            << QStringList{u"A1"_s, u"A12345"_s, u"A2"_s} << u"A12345"_s << u"10"_s;
        // A1234 alone just fits the five characters. The U of the no-dial file would be a sixth,
        // so the switch is what makes this key too long.
        QTest::newRow("five characters with no-dial")
            << u"[ListView]\nroot=A\n[FileName]\nA1234_NoDial=1\n"_s
            << QStringList{u"A1234"_s, u"A2"_s} << u"A1234"_s << u"10"_s;
        QTest::newRow("missing prompt stops before the system file")
            << u"[ListView]\nroot=A\n[FileName]\nA1_c0=E\nA2=gone.mp3\n"_s
            << QStringList{u"A1"_s, u"A2"_s, u"A3"_s} << u"gone.mp3"_s << u"10"_s;
        QTest::newRow("missing no-dial prompt")
            << u"[ListView]\nroot=A\n[FileName]\nA1_NoDial=1\n[NoDial]\nA1=gone.mp3\n"_s
            << QStringList{u"A1"_s} << u"gone.mp3"_s << u"10"_s;
        // For a class 1 root the prompt is looked up in the tone folder by key, so the message has
        // to name A7.mp3 although the settings never mention it.
        QTest::newRow("missing built-in prompt")
            << u"[ListView]\nroot=A\nclassA=1\n"_s << QStringList{u"A"_s, u"A7"_s} << u"A7.mp3"_s
            << u"10"_s;
        // 256 is the first value that no longer fits in a byte; cut down to one it would turn into
        // class 0, which is valid. The same number is used for the third choice below.
        QTest::newRow("root class out of range")
            << u"[ListView]\nroot=A\nclassA=256\n"_s << QStringList{u"A"_s} << u"A"_s << u"10"_s;
        QTest::newRow("no-dial switch out of range")
            << u"[ListView]\nroot=A\n[FileName]\nA1_NoDial=300\n"_s << QStringList{u"A1"_s}
            << u"A1"_s << u"10"_s;
        QTest::newRow("packed third choice out of range")
            << u"[ListView]\nroot=A\n[FileName]\nA1_c0=B\nA1_c1=3\nA1_c2=256\n[Oper]\nB1_3=001\n"_s
            << QStringList{u"A1"_s} << u"A1"_s << u"10"_s;
        // The hold time comes from the shown values, not from the settings text, hence its own
        // column. "ystem" matches the word with a capital or a small first letter.
        QTest::newRow("hold time out of range in the system file")
            << u""_s << QStringList() << u"ystem"_s << u"99999"_s;
        // A model index that is present must be a number. Text and an empty value both stop Make,
        // whereas a missing jx entry is accepted, as the empty settings of other rows show.
        QTest::newRow("model index that is no number")
            << u"[PbxType]\njx=two\n"_s << QStringList() << u"jx"_s << u"10"_s;
        QTest::newRow("empty model index")
            << u"[PbxType]\njx=\n"_s << QStringList() << u"jx"_s << u"10"_s;
        // This row and the next two cover the forms of a prompt name that could point outside the
        // source folder: parent steps, an absolute path and a drive letter. The drive letter is
        // refused on systems without drives too. The message has to quote the name as it was
        // stored.
        QTest::newRow("prompt name that climbs out of the source folder")
            << u"[ListView]\nroot=A\n[FileName]\nA1=../../../../etc/passwd\n"_s
            << QStringList{u"A1"_s} << u"../../../../etc/passwd"_s << u"10"_s;
        QTest::newRow("no-dial prompt with an absolute path")
            << u"[ListView]\nroot=A\n[FileName]\nA1_NoDial=1\n[NoDial]\nA1=/etc/passwd\n"_s
            << QStringList{u"A1"_s} << u"/etc/passwd"_s << u"10"_s;
        QTest::newRow("prompt name with a drive letter")
            << u"[ListView]\nroot=A\n[FileName]\nA1=C:x.mp3\n"_s << QStringList{u"A1"_s}
            << u"C:x.mp3"_s << u"10"_s;
        // File names are built from keys, so a separator in a key would turn the name into a path.
        // The key has four characters, so its length is not what stops it.
        QTest::newRow("node key that would leave the folder")
            << u"[ListView]\nroot=.\n"_s << QStringList{u"./.."_s} << u"/"_s << u"10"_s;
    }
    void stopsAtTheFirstProblem()
    {
        QFETCH(QString, settingsText);
        QFETCH(QStringList, nodeKeys);
        QFETCH(QString, errorMentions);
        MenuMakeFixture fixture(settingsText);
        // The previous set has to exist before Make runs: the final comparison with it shows that
        // a failed Make neither removed the old files nor added new ones.
        const QStringList previous = fixture.makePreviousSet();
        MenuMakeInputs inputs = fixture.inputs(nodeKeys);
        QFETCH(QString, holdTime);
        inputs.shown.holdTime = holdTime;

        const QString error = errorOf([&] { MenuMake(fixture.settings, inputs); });

        QVERIFY2(error.contains(errorMentions), qPrintable(error));
        QCOMPARE(fixture.everything(), previous);
    }

    void missingToneFileStopsBeforeAnyNode()
    {
        MenuMakeFixture fixture(u"[ListView]\nroot=A\n[FileName]\nA_c0=E\n"_s);
        // The tone file is the first one written. The root has code E and would get a marker, so
        // the absent output folder shows that Make checked the tone file before creating anything.
        QVERIFY(QFile::remove(fixture.installation.toneFolder() + u"/SFTONE.wav"_s));
        const QString error =
            errorOf([&] { MenuMake(fixture.settings, fixture.inputs({u"A"_s})); });
        QVERIFY2(error.contains(u"SFTONE.wav"_s), qPrintable(error));
        QVERIFY(!QFileInfo::exists(fixture.outputFolder()));
    }

    void outputFolderThatCannotBeCreated()
    {
        MenuMakeFixture fixture;
        MenuMakeInputs inputs = fixture.inputs({});
        // Make creates the output folder itself but not the folders above it: here
        // "missing/parent" does not exist. The folder "elsewhere", accepted further down, differs
        // only in that its parent exists.
        inputs.shown.outputFolder = fixture.scratchPath(u"missing/parent/out"_s);
        const QString error = errorOf([&] { MenuMake(fixture.settings, inputs); });
        QVERIFY2(error.contains(inputs.shown.outputFolder), qPrintable(error));
        // The preview and check know it before Make starts.
        QCOMPARE(BuildMenuPlan(fixture.settings, inputs).outputFolderProblem, error);
        QVERIFY(!QFileInfo::exists(inputs.shown.outputFolder));
    }

    // Make would replace these folders with everything in them: it refuses before touching any.
    void refusesDangerousOutputFolders_data()
    {
        // The rows carry only a label, because the paths depend on the fixture that each run
        // creates. The test looks the label up in its own table of folders, so a new row needs an
        // entry there as well.
        QTest::addColumn<QString>("which");
        QTest::newRow("empty text") << u"empty"_s;
        QTest::newRow("blanks only") << u"blanks"_s;
        QTest::newRow("relative path") << u"relative"_s;
        QTest::newRow("filesystem root") << u"root"_s;
        QTest::newRow("home folder") << u"home"_s;
        QTest::newRow("folder containing the home folder") << u"above home"_s;
        QTest::newRow("program folder") << u"program"_s;
        QTest::newRow("folder containing the program folder") << u"above program"_s;
        QTest::newRow("source folder") << u"source"_s;
        QTest::newRow("source folder written differently") << u"source dots"_s;
        QTest::newRow("folder containing the source folder") << u"above source"_s;
        QTest::newRow("tone folder") << u"tone"_s;
        QTest::newRow("link to the tone folder") << u"tone link"_s;
        QTest::newRow("link to a folder, written with a trailing separator") << u"link"_s;
        QTest::newRow("a file") << u"file"_s;
        QTest::newRow("folder holding a subfolder") << u"subfolder"_s;
        QTest::newRow("folder whose only subfolder is hidden") << u"hidden subfolder"_s;
        QTest::newRow("multi-segment prompt folder") << u"ogm src"_s;
        QTest::newRow("config folder") << u"config"_s;
        QTest::newRow("template folder") << u"template"_s;
        QTest::newRow("the library's own folder") << u"library"_s;
        QTest::newRow("the library's default source folder") << u"library src"_s;
        QTest::newRow("another library's folder") << u"other"_s;
        QTest::newRow("another library's source folder") << u"other src"_s;
        QTest::newRow("another library's stored source folder") << u"other stored src"_s;
        QTest::newRow("another library's output folder") << u"other output"_s;
        QTest::newRow("staging folder an interrupted Make left") << u"staging"_s;
        QTest::newRow("below a library folder that links out") << u"linked library"_s;
    }
    void refusesDangerousOutputFolders()
    {
        QFETCH(QString, which);
        MenuMakeFixture fixture;
        const Installation& installation = fixture.installation;
        // The source folder lies outside the program folder so that "above source" is only that.
        const QString source = fixture.scratchPath(u"prompts/src"_s);
        QVERIFY(QDir().mkpath(source));
        MenuMakeFixture::writeFile(source + u"/welcome.mp3"_s, "keep");
        const QString withSubfolder = fixture.scratchPath(u"withsub"_s);
        QVERIFY(QDir().mkpath(withSubfolder + u"/inner"_s));
        const QString withHiddenSubfolder = fixture.scratchPath(u"withgit"_s);
        // The folder inside is hidden, so it is found only by a search that includes hidden
        // entries.
        QVERIFY(QDir().mkpath(withHiddenSubfolder + u"/.git"_s));
        MenuMakeFixture::writeFile(withHiddenSubfolder + u"/.git/HEAD"_s, "ref");
        const QString toneLink = fixture.scratchPath(u"tonelink"_s);
        // The link has a path of its own outside the program folder. Comparing paths as text would
        // not connect it with the tone folder; the link has to be resolved first.
        QVERIFY(QFile::link(installation.toneFolder(), toneLink));
        const QString linkTarget = fixture.scratchPath(u"target"_s);
        MenuMakeFixture::writeFile(linkTarget + u"/keep.mp3"_s, "keep");
        const QString link = fixture.scratchPath(u"link"_s);
        // The target is an ordinary folder that no other rule covers, so here the link itself is
        // the reason to refuse. Written with a trailing separator, the path leads the system on to
        // the target, which hides that its last part is a link.
        QVERIFY(QFile::link(linkTarget, link));
        const QString file = fixture.scratchPath(u"plain.mp3"_s);
        MenuMakeFixture::writeFile(file, "keep");
        MenuMakeFixture::writeFile(installation.pathBelow(u"ogm/src/A%%%%G%%.mp3"_s), "keep");
        MenuMakeFixture::writeFile(installation.pathBelow(u"config/0/config.ini"_s), "[x]");
        const QString otherPrompts = fixture.scratchPath(u"otherprompts"_s);
        // The name belongs to a voice file set, so the contents give no hint that these are
        // someone's prompts. Only the src entry in the other library's config.ini, written next,
        // tells that the folder is in use.
        MenuMakeFixture::writeFile(otherPrompts + u"/1A%%%%%%.mp3"_s, "keep");
        MenuMakeFixture::writeFile(installation.pathBelow(u"other/config.ini"_s),
                                   (u"[FilePath]\nsrc="_s + otherPrompts + u'\n').toUtf8());
        MenuMakeFixture::writeFile(installation.pathBelow(u"other/src/1A%%%%%%.mp3"_s), "keep");
        MenuMakeFixture::writeFile(installation.pathBelow(u"other/RAZUDUZU/SFTONE.wav"_s), "keep");
        MenuMakeFixture::writeFile(
            installation.pathBelow(u"lib/.RAZUDUZU.ivrdesk-staging/SFTONE.wav"_s), "keep");
        // Here the output folder is a plain folder and the link is one level above it: "linked"
        // looks like a library in the program folder but leads to a folder outside it. Looking at
        // the last part of the path alone would miss that.
        const QString victim = fixture.scratchPath(u"victim"_s);
        MenuMakeFixture::writeFile(victim + u"/config.ini"_s, "");
        MenuMakeFixture::writeFile(victim + u"/RAZUDUZU/SFTONE.wav"_s, "keep");
        QVERIFY(QFile::link(victim, installation.pathBelow(u"linked"_s)));
        const QHash<QString, QString> folders{
            {u"empty"_s, u""_s},
            {u"blanks"_s, u"   "_s},
            {u"relative"_s, u"out"_s},
            {u"root"_s, u"/"_s},
            {u"home"_s, QDir::homePath()},
            {u"above home"_s, QFileInfo(QDir::homePath()).path()},
            {u"program"_s, installation.programFolder},
            {u"above program"_s, fixture.scratchPath(u""_s)},
            {u"source"_s, source},
            {u"source dots"_s, fixture.scratchPath(u"prompts/../prompts/src/"_s)},
            {u"above source"_s, fixture.scratchPath(u"prompts"_s)},
            {u"tone"_s, installation.toneFolder()},
            {u"tone link"_s, toneLink},
            {u"link"_s, link + u'/'},
            {u"file"_s, file},
            {u"subfolder"_s, withSubfolder},
            {u"hidden subfolder"_s, withHiddenSubfolder},
            {u"ogm src"_s, installation.ogmSourceFolder()},
            {u"config"_s, installation.pathBelow(u"config"_s)},
            {u"template"_s, installation.pathBelow(u"config/0"_s)},
            {u"library"_s, installation.libraryFolder(u"lib"_s)},
            {u"library src"_s, fixture.sourceFolder()},
            {u"other"_s, installation.libraryFolder(u"other"_s)},
            {u"other src"_s, installation.pathBelow(u"other/src"_s)},
            {u"other stored src"_s, otherPrompts},
            {u"other output"_s, installation.pathBelow(u"other/RAZUDUZU"_s)},
            {u"staging"_s, installation.pathBelow(u"lib/.RAZUDUZU.ivrdesk-staging"_s)},
            {u"linked library"_s, installation.pathBelow(u"linked/RAZUDUZU"_s)},
        };
        // value() gives an empty string for an unknown label, and an empty output folder is
        // refused too. Without this check a misspelt row would pass without testing its folder.
        QVERIFY(folders.contains(which));
        MenuMakeInputs inputs = fixture.inputs({});
        inputs.shown.sourceFolder = source;
        inputs.shown.outputFolder = folders.value(which);
        const QStringList before = fixture.everything();

        const VoiceSetPlan plan = BuildMenuPlan(fixture.settings, inputs);
        QVERIFY(!plan.outputFolderProblem.isEmpty());
        // The plan already knows the problem, and writing must stop with the same text. Passing
        // ForeignFiles::Delete rules out the other refusal: permission to delete foreign files
        // does not open these folders.
        const QString error = errorOf([&] { writeVoiceSet(plan, {}, ForeignFiles::Delete); });
        QCOMPARE(error, plan.outputFolderProblem);
        QCOMPARE(fixture.everything(), before);
    }

    // A folder of someone's own files is replaced only when Make is told to delete them.
    void foreignFilesAreDeletedOnlyWhenToldTo_data()
    {
        QTest::addColumn<QStringList>("present");
        QTest::addColumn<QStringList>("foreign");
        // SFTONE.wav is part of a set and so is not listed as foreign. The foreign names come back
        // sorted, whatever the order in which the files were made.
        QTest::newRow("own recordings")
            << QStringList{u"notes.txt"_s, u"greeting.mp3"_s, u"sales.mp3"_s, u"SFTONE.wav"_s}
            << QStringList{u"greeting.mp3"_s, u"notes.txt"_s, u"sales.mp3"_s};
        QTest::newRow("a hidden file in a set")
            << QStringList{u".DS_Store"_s, u"1A%%%E%%.mp3"_s, u"Y40006AP.mp3"_s}
            << QStringList{u".DS_Store"_s};
        // Set names are matched with their exact letter case. A lower-case tone file or an
        // upper-case extension counts as someone's own file.
        QTest::newRow("a set name in other letters")
            << QStringList{u"sftone.wav"_s, u"1A%%%E%%.MP3"_s}
            << QStringList{u"1A%%%E%%.MP3"_s, u"sftone.wav"_s};
    }
    void foreignFilesAreDeletedOnlyWhenToldTo()
    {
        QFETCH(QStringList, present);
        QFETCH(QStringList, foreign);
        MenuMakeFixture fixture;
        for (const QString& name : present)
            MenuMakeFixture::writeFile(fixture.outputFolder() + u'/' + name, "mine");
        const QStringList before = fixture.everything();
        const MenuMakeInputs inputs = fixture.inputs({});

        const VoiceSetPlan plan = BuildMenuPlan(fixture.settings, inputs);
        QCOMPARE(plan.foreignFiles, foreign);
        // Foreign files are not a problem of the plan itself, as the caller may still agree to
        // delete them. They are kept in their own list, and firstProblem() stays empty.
        QCOMPARE(plan.firstProblem(), QString());
        // Called without a word on foreign files, MenuMake refuses. The error is the text
        // foreignFilesProblem builds from the folder and the plan's list, so the report and the
        // failed Make say the same.
        const QString error = errorOf([&] { MenuMake(fixture.settings, inputs); });
        QCOMPARE(error, foreignFilesProblem(fixture.outputFolder(), foreign));
        for (const QString& name : foreign)
            QVERIFY2(error.contains(name), qPrintable(error));
        QCOMPARE(fixture.everything(), before);
        // check prints it, and the preview marks it where it marks a refused folder.
        QCOMPARE(planProblems(plan), QStringList{error});
        MenuTree tree;
        tree.BuildMenuTree(fixture.settings);
        const PlanReport report = describeMenuPlan(fixture.settings, tree, inputs.shown, plan);
        QCOMPARE(report.outputFolderProblem, error);
        QVERIFY(report.hasProblems());

        // The plan made before the refusal is still valid, because nothing on disk has changed
        // since. With Delete the whole folder is replaced, foreign files and old set files alike.
        writeVoiceSet(plan, {}, ForeignFiles::Delete);
        QCOMPARE(MenuMakeFixture::listing(fixture.outputFolder()),
                 (QStringList{toneFile, defaultSystemFile}));
    }

    // Told to delete what the plan found, Make still keeps what came after.
    void aForeignFileThatCameAfterThePlanStopsMake()
    {
        MenuMakeFixture fixture;
        MenuMakeFixture::writeFile(fixture.outputFolder() + u"/notes.txt"_s, "mine");
        const VoiceSetPlan plan = BuildMenuPlan(fixture.settings, fixture.inputs({}));
        QCOMPARE(plan.foreignFiles, QStringList{u"notes.txt"_s});
        // This file appears between plan and write, so it is not in plan.foreignFiles. Writing has
        // to look at the folder again and compare: Delete covers only names the plan listed, which
        // is why the error names later.wav and not notes.txt. Neither file may be lost.
        MenuMakeFixture::writeFile(fixture.outputFolder() + u"/later.wav"_s, "mine too");
        const QStringList before = fixture.everything();
        const QString error = errorOf([&] { writeVoiceSet(plan, {}, ForeignFiles::Delete); });
        QVERIFY2(error.contains(u"later.wav"_s) && !error.contains(u"notes.txt"_s),
                 qPrintable(error));
        QCOMPARE(fixture.everything(), before);
    }

    void foreignFilesProblemNamesTheFirstFewAndCounts()
    {
        QStringList files;
        for (int i = 1; i <= 8; ++i)
            files << u"take%1.wav"_s.arg(i);
        // The blanks around the folder are trimmed in the message. Of eight files five are named
        // and 8 - 5 = 3 are counted, while the number in brackets is the full count.
        const QString problem = foreignFilesProblem(u" /out "_s, files);
        QVERIFY2(problem.contains(u"\"/out\" holds files that are not part of a voice file set "
                                  u"and would be deleted (8)"_s),
                 qPrintable(problem));
        QVERIFY2(problem.contains(
                     u"take1.wav, take2.wav, take3.wav, take4.wav, take5.wav, and 3 more"_s),
                 qPrintable(problem));
        QVERIFY(!problem.contains(u"take6.wav"_s));
    }

    // The message names five files; a sixth is only counted, as a line of its own in the
    // question.
    void foreignFilesMessagesNameTheFirstFive_data()
    {
        QTest::addColumn<int>("count");
        QTest::newRow("five: all named") << 5;
        QTest::newRow("six: one only counted") << 6;
    }
    void foreignFilesMessagesNameTheFirstFive()
    {
        QFETCH(int, count);
        QStringList files;
        for (int i = 1; i <= count; ++i)
            files << u"take%1.wav"_s.arg(i);
        MenuMakeFixture fixture;
        // The question puts each file on a line of its own, indented by four spaces, and
        // contains() on the list compares whole lines. With six files the sixth is replaced by a
        // line with an ellipsis; with exactly five there must be no such line.
        const QStringList lines =
            foreignFilesQuestion(fixture.installation, u"/out"_s, files).split(u'\n');
        for (int i = 1; i <= 5; ++i)
            QVERIFY(lines.contains(u"    take%1.wav"_s.arg(i)));
        QVERIFY(!lines.contains(u"    take6.wav"_s));
        QCOMPARE(lines.contains(u"    \u2026"_s), count > 5);
        // The full count ends the third line from the bottom. The place is counted from the end
        // because the number of lines above it varies with the files.
        QVERIFY2(lines.at(lines.size() - 3).endsWith(u' ' + QString::number(count)),
                 qPrintable(lines.join(u'\n')));

        const QString problem = foreignFilesProblem(u"/out"_s, files);
        QCOMPARE(problem.contains(u"more"_s), count > 5);
        QVERIFY2(problem.contains(u"take5.wav"_s), qPrintable(problem));
    }

    void acceptsOrdinaryOutputFolders_data()
    {
        QTest::addColumn<QString>("relativeFolder");
        QTest::newRow("library default") << u"program/lib/RAZUDUZU"_s;
        // A folder inside the source folder is accepted, while one that contains it is refused
        // above: replacing the inner folder leaves the prompts beside it alone.
        QTest::newRow("inside the source folder") << u"program/lib/src/out"_s;
        QTest::newRow("next to the program folder") << u"elsewhere"_s;
        // Inside means below the folder, not a name that starts like it.
        QTest::newRow("beside the config folder, named like it") << u"program/configured"_s;
        QTest::newRow("beside another library's folder, named like it") << u"program/other2"_s;
    }
    void acceptsOrdinaryOutputFolders()
    {
        QFETCH(QString, relativeFolder);
        MenuMakeFixture fixture;
        // Both files are needed for the rows with similar names: they make "config" and the
        // library "other" exist, so that "configured" and "other2" have something to be confused
        // with.
        MenuMakeFixture::writeFile(fixture.installation.pathBelow(u"config/0/config.ini"_s), "[x]");
        MenuMakeFixture::writeFile(fixture.installation.pathBelow(u"other/config.ini"_s), "");
        MenuMakeInputs inputs = fixture.inputs({});
        inputs.shown.outputFolder = fixture.scratchPath(relativeFolder);
        MenuMake(fixture.settings, inputs);
        QCOMPARE(MenuMakeFixture::listing(inputs.shown.outputFolder),
                 (QStringList{toneFile, defaultSystemFile}));
    }

    void sizeTotalIsASigned32BitCount()
    {
        // 2147483000 + 647 is exactly the largest signed 32-bit number and still allowed; one byte
        // more must throw.
        QCOMPARE(addToSizeTotal(2147483000, 647), 2147483647);
        QVERIFY_THROWS_EXCEPTION(OverflowError, addToSizeTotal(2147483000, 648));
        // The lower 32 bits of 2^32 are all zero. If the size were cut to 32 bits before the
        // check, it would add 0 and pass unnoticed.
        QVERIFY_THROWS_EXCEPTION(OverflowError, addToSizeTotal(0, qint64(1) << 32));
    }

    void megabytes_data()
    {
        QTest::addColumn<qint32>("bytes");
        QTest::addColumn<QString>("text");
        QTest::newRow("nothing") << 0 << u"0.00"_s;
        // A megabyte is 1024 * 1024 = 1048576 bytes here, so 1572864 gives 1.50. The text is
        // rounded to two places, not cut: 5000 bytes are 0.0048 and become 0.00, 10000 are 0.0095
        // and become 0.01. The largest total is one byte short of 2048 and shows as 2048.00.
        QTest::newRow("one and a half") << 1572864 << u"1.50"_s;
        QTest::newRow("below a hundredth") << 5000 << u"0.00"_s;
        QTest::newRow("rounds up") << 10000 << u"0.01"_s;
        QTest::newRow("largest") << 2147483647 << u"2048.00"_s;
    }
    void megabytes()
    {
        QFETCH(qint32, bytes);
        QFETCH(QString, text);
        QCOMPARE(megabytesText(bytes), text);
    }

    void summaryOfAToneFileOfOneAndAHalfMegabytes()
    {
        MenuMakeFixture fixture;
        // This replaces the fixture's 100-byte tone file. The only other file is the empty system
        // file, so the total is the tone file's size alone.
        fixture.addToneFile(u"SFTONE.wav"_s, 1572864);
        const qint32 sizeTotal = MenuMake(fixture.settings, fixture.inputs({}));
        QCOMPARE(sizeTotal, 1572864);
        QVERIFY(QDir().mkpath(fixture.installation.programFolder + u"/config"_s));
        MenuMakeFixture::writeFile(
            fixture.installation.languageFilePath(),
            "[frmMain]\r\n2008=Done\r\n2009=Size:\r\n[Public]\r\n2000=Title\r\n");
        // The label and the number are joined without a blank, so any space between them has to
        // come from the language file. The two lines are separated by a carriage return and a line
        // feed.
        QCOMPARE(menuMakeSummary(fixture.installation, sizeTotal), u"Done\r\nSize:1.50MB"_s);
        QCOMPARE(menuMakeSummaryTitle(fixture.installation), u"Title"_s);
    }
};

QTEST_GUILESS_MAIN(TestMenuMake)
#include "tst_menumake.moc"
