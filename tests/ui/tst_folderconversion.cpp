// Conversions from the windows: Convert folder to MP3... from the folders page, a picked
// recording and a spoken placeholder, and what the user is told when they end, in the interface
// language.

#include "support/audiofiles.h"
#include "support/programfolder.h"
#include "support/ui/scripteddialogs.h"
#include "support/ui/scriptedplayer.h"
#include "ui/promptconversionoffer.h"
#include "ui/speakdialog.h"

#include <QApplication>
#include <QDir>
#include <QLineEdit>
#include <QProgressDialog>
#include <QPushButton>
#include <QTest>
#include <QTimer>

using namespace Qt::Literals::StringLiterals;
using namespace ivr;
using namespace ivr::test;

class TestFolderConversion : public QObject
{
    Q_OBJECT

private slots:
    // Cancel in the progress dialog says how far the conversion got, and what it converted
    // stays converted.
    void aCancelledConversionSaysHowFarItGot()
    {
        const TemporaryProgramFolder program(ProgramData::Installed);
        const Installation installation = program.installation(u"Default"_s);
        const QString source = program.filePath(u"recordings"_s);
        for (const QString& name : {u"a.wav"_s, u"b.wav"_s, u"c.wav"_s})
            program.writeFile(u"recordings/"_s + name, toneWave(8000, 1, 200));

        ScriptedDialogs dialogs;
        QWidget window;
        window.show();
        // The dialog lets events through before each file; the user cancels after the first.
        int steps = 0;
        QTimer cancel;
        QObject::connect(&cancel, &QTimer::timeout, [&steps] {
            auto* progress = qobject_cast<QProgressDialog*>(QApplication::activeModalWidget());
            if (progress && progress->value() >= 1 && ++steps == 1)
                progress->cancel();
        });
        cancel.start(0);
        convertSourceFolder(&window, installation, source);
        cancel.stop();

        QCOMPARE(dialogs.messages().size(), 1);
        const QString said = dialogs.messages().first().text;
        QVERIFY2(said.startsWith(u"Cancelled after 1 of 3 files."_s), qPrintable(said));
        QVERIFY2(said.contains(u"Converted to MP3: 1."_s), qPrintable(said));
        QCOMPARE(QDir(source).entryList({u"*.mp3"_s}, QDir::Files).size(), 1);
    }

    // A recording cut short is refused by every way a window converts, in the words of the
    // interface language's file, and nothing is written; so is a blank text to speak.
    void failuresAreToldInTheInterfaceLanguage_data()
    {
        QTest::addColumn<int>("language");
        QTest::addColumn<QString>("way");  // picked, folder, speak
        QTest::addColumn<QString>("told"); // %1: the recording's path
        const QString english = u"\"%1\" is damaged: it states 1000.000 ms of sound but holds "
                                u"400.000 ms, 600.000 ms less; nothing was written."_s;
        const QString chinese = u"“%1”已损坏：它声明有 1000.000 毫秒的声音，但只有 400.000 毫秒，"
                                u"少了 600.000 毫秒；未写入任何文件。"_s;
        const QString big5 = u"「%1」已損毀：它聲明有 1000.000 毫秒的聲音，但只有 400.000 毫秒，"
                             u"少了 600.000 毫秒；未寫入任何檔案。"_s;
        QTest::newRow("picked, English") << 0 << u"picked"_s << english;
        QTest::newRow("picked, Simplified Chinese") << 1 << u"picked"_s << chinese;
        QTest::newRow("picked, Traditional Chinese") << 2 << u"picked"_s << big5;
        QTest::newRow("folder, English") << 0 << u"folder"_s << english;
        QTest::newRow("folder, Simplified Chinese") << 1 << u"folder"_s << chinese;
        QTest::newRow("folder, Traditional Chinese") << 2 << u"folder"_s << big5;
        QTest::newRow("speak, English") << 0 << u"speak"_s << u"There is no text to speak."_s;
        QTest::newRow("speak, Simplified Chinese") << 1 << u"speak"_s << u"没有要朗读的文字。"_s;
        QTest::newRow("speak, Traditional Chinese") << 2 << u"speak"_s << u"沒有要朗讀的文字。"_s;
    }

    void failuresAreToldInTheInterfaceLanguage()
    {
        QFETCH(int, language);
        QFETCH(QString, way);
        QFETCH(QString, told);
        const TemporaryProgramFolder program(ProgramData::Installed);
        const Installation installation = program.installation(u"Default"_s, language);
        const QString source = program.filePath(u"recordings"_s);
        // A second of 8 kHz 16-bit mono states 16000 bytes; 6400 are there.
        program.writeFile(u"recordings/cut.wav"_s, toneWave(8000, 1, 1000).left(44 + 6400));
        const QString recording = program.filePath(u"recordings/cut.wav"_s);
        const QStringList before = QDir(source).entryList(QDir::Files | QDir::Hidden);

        ScriptedDialogs dialogs;
        QWidget window;
        if (way == u"picked"_s) {
            dialogs.answerChoice(0); // convert: Yes
            QCOMPARE(offerPromptConversion(&window, installation, recording, source), std::nullopt);
        } else if (way == u"folder"_s) {
            convertSourceFolder(&window, installation, source);
        } else {
            dialogs.answerDialog([](QDialog& dialog) {
                dialog.findChild<QLineEdit*>(u"txtSpeakText"_s)->setText(u"  "_s);
                dialog.findChild<QLineEdit*>(u"txtSpeakFile"_s)->setText(u"blank.mp3"_s);
                dialog.findChild<QPushButton*>(u"cmdOK"_s)->click();
                dialog.reject();
            });
            QCOMPARE(speakPrompt(&window, installation, source, new ScriptedPlayer(&window)),
                     std::nullopt);
        }
        QCOMPARE(dialogs.messages().size(), 1);
        QCOMPARE(dialogs.messages().first().icon, Dialogs::Icon::Critical);
        const QString said = dialogs.messages().first().text;
        QVERIFY2(said.contains(told.replace(u"%1"_s, recording)), qPrintable(said));
        QCOMPARE(QDir(source).entryList(QDir::Files | QDir::Hidden), before);
    }
};

QTEST_MAIN(TestFolderConversion)
#include "tst_folderconversion.moc"
