/*
 * Checks how the program's own modules are found, loaded on first use and refused when they cannot
 * serve. Loaded libraries are state of the whole process, so the order of the test functions
 * matters: Qt Test runs them as declared, and the two that check for a library's absence come
 * before the rows that ask for functions from the same modules. The later tests cover the path a
 * module name turns into and the error raised for a missing module or function.
 */
#include "archive/libraryexport.h"
#include "archive/libraryimport.h"
#include "audio/audiotools.h"
#include "files/programmodule.h"
#include "settings/error.h"
#include "support/loadedlibraries.h"
#include "support/programfolder.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::Literals::StringLiterals;

class TestProgramModule : public QObject
{
    Q_OBJECT

private slots:
    // Runs first. A run that never converts or speaks never loads GStreamer or espeak-ng.
    void theAudioLibrariesWaitForTheirFirstUse()
    {
        QVERIFY(!ivr::test::isLibraryLoaded(u"libgstreamer-1.0"_s));
        QVERIFY(!ivr::test::isLibraryLoaded(u"libespeak-ng"_s));
        // Asking for the tools is what brings the module in, and GStreamer and espeak-ng with it,
        // so the three checks below must follow this line.
        QVERIFY(ivr::audioTools().convertToMp3);
        QVERIFY(ivr::test::isLibraryLoaded(u"libivrdesk_audiotools"_s));
        QVERIFY(ivr::test::isLibraryLoaded(u"libgstreamer-1.0"_s));
        QVERIFY(ivr::test::isLibraryLoaded(u"libespeak-ng"_s));
    }

    // A run that never exports or imports a library never loads libarchive. This test program
    // does not link it itself, as the program does not.
    void theArchiveLibraryWaitsForTheFirstExport()
    {
        QVERIFY(!ivr::test::isLibraryLoaded(u"libivrdesk_archive"_s));
        QVERIFY(!ivr::test::isLibraryLoaded(u"libarchive.so"_s));
        const ivr::test::TemporaryProgramFolder folder(ivr::test::ProgramData::Installed);
        const QTemporaryDir outside;
        const QString archive = outside.filePath(u"default.zip"_s);
        ivr::exportLibrary(folder.installation(), u"Default"_s, ivr::Default, archive);
        QVERIFY(ivr::test::isLibraryLoaded(u"libivrdesk_archive"_s));
        QVERIFY(ivr::test::isLibraryLoaded(u"libarchive.so"_s));
        // Reading the manifest back shows that the export wrote a usable archive, beyond merely
        // loading the library.
        QCOMPARE(ivr::readArchiveManifest(archive).libraryName, u"Default"_s);
    }

    void modulesAreLookedForInLibBesideTheProgram()
    {
        // The bare name gains "lib" in front and ".so" behind: ivrdesk_audiotools becomes
        // lib/libivrdesk_audiotools.so.
        QCOMPARE(ivr::programModulePath(u"ivrdesk_audiotools"_s),
                 QCoreApplication::applicationDirPath() + u"/lib/libivrdesk_audiotools.so"_s);
        QVERIFY(QFileInfo(ivr::programModulePath(u"ivrdesk_audiotools"_s)).isFile());
    }

    void aModuleThatCannotServeIsRefusedWithItsReason_data()
    {
        QTest::addColumn<QString>("module");
        QTest::addColumn<QByteArray>("symbol");
        QTest::addColumn<QString>("named");

        // The expected text ends in an opening quote, so the message has to go on to quote
        // something after the colon.
        QTest::newRow("missing module")
            << u"ivrdesk_nosuchmodule"_s << QByteArray("ivrAudioTools") << u"is missing: \""_s;
        QTest::newRow("missing function")
            << u"ivrdesk_audiotools"_s << QByteArray("ivrNoSuchFunction") << u"ivrNoSuchFunction"_s;
        // Only what the module exports on purpose can be reached.
        QTest::newRow("function kept inside")
            << u"ivrdesk_audiotools"_s
            << QByteArray("_ZN3ivr16espeakSynthesizeERK7QStringNS_11SpeechVoiceE")
            << u"espeakSynthesize"_s;
        // Mangled names must follow the C++ signature: after a change there, the row would still
        // pass, but for a name that exists nowhere.
        QTest::newRow("archive module, function kept inside")
            << u"ivrdesk_archive"_s << QByteArray("_ZN3ivr16LibarchiveReader4nextEv")
            << u"LibarchiveReader"_s;
    }

    void aModuleThatCannotServeIsRefusedWithItsReason()
    {
        QFETCH(QString, module);
        QFETCH(QByteArray, symbol);
        QFETCH(QString, named);
        try {
            ivr::programModuleFunction(module, symbol.constData());
            // Reached only when nothing was thrown; QFAIL records the failure and returns.
            QFAIL("no error");
        } catch (const ivr::Error& error) {
            QVERIFY2(error.description().contains(named), qPrintable(error.description()));
            QVERIFY(error.description().contains(u"Reinstall"_s));
        }
    }
};

QTEST_GUILESS_MAIN(TestProgramModule)
#include "tst_programmodule.moc"
