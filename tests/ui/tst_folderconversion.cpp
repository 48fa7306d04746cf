// Convert folder to MP3... from the folders page: what the user is told when it ends.

#include "support/audiofiles.h"
#include "support/programfolder.h"
#include "support/ui/scripteddialogs.h"
#include "ui/promptconversionoffer.h"

#include <QApplication>
#include <QDir>
#include <QProgressDialog>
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
};

QTEST_MAIN(TestFolderConversion)
#include "tst_folderconversion.moc"
