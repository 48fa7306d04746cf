// Rapid sequences of what a user does while prompts play (keys and calls in the rehearsal window,
// Play and Stop in the editor, hanging up, closing the window at any moment), on the real sound
// system, with a real sound server and without one. A watchdog fails the run when the interface
// thread does not answer for 2 s. Each case runs in a child process of its own, since a process
// finds its sound server once.

#include "support/calllibrary.h"
#include "support/nullsoundserver.h"
#include "support/ui/interfacewatchdog.h"
#include "support/ui/scripteddialogs.h"
#include "ui/frmmain.h"
#include "ui/playbackservice.h"
#include "ui/promptplayer.h"
#include "ui/rehearsalwindow.h"

#include <QApplication>
#include <QDeadlineTimer>
#include <QMap>
#include <QProcess>
#include <QPushButton>
#include <QRandomGenerator>
#include <QTest>
#include <cstdio>
#include <optional>

using namespace Qt::Literals::StringLiterals;
using namespace ivr;

namespace {

const char childVariable[] = "IVR_PLAYBACK_STRESS_SEQUENCES";
constexpr int sequences = 500;
constexpr int interfaceLimitMs = 2000;

QPushButton* button(const QWidget& window, const QString& name)
{
    return window.findChild<QPushButton*>(name);
}

void clickIfEnabled(QPushButton* target)
{
    if (target && target->isEnabled() && target->isVisible())
        target->click();
}

// One event at random, then a pause: mostly none or a few milliseconds, now and then long
// enough for the sound system to be half way through opening a file.
void randomEvent(RehearsalWindow& window, FrmMain& editor, QRandomGenerator& random)
{
    switch (random.bounded(6)) {
    case 0:
        clickIfEnabled(button(window, u"cmdCall"_s));
        break;
    case 1:
    case 2:
        QTest::keyClick(&window, Qt::Key(Qt::Key_0 + random.bounded(10)));
        break;
    case 3:
        clickIfEnabled(button(window, u"cmdHangUp"_s));
        break;
    default: // Play, or Stop when it plays
        clickIfEnabled(button(editor, u"cmdPlay_0"_s));
        break;
    }
    const int pause = random.bounded(100);
    QTest::qWait(pause < 2 ? 300 : pause < 50 ? 0 : pause / 5);
}

// The child: runs the sequences and prints how the playbacks ended.
int runSequences(int count)
{
    test::CallLibrary library;
    QWidget mainWindow;
    FrmMain editor(library.installation, &mainWindow);
    editor.show();
    test::ScriptedDialogs dialogs;
    QMap<int, int> ends;
    QObject::connect(&PlaybackService::instance(), &PlaybackService::ended,
                     [&ends](quint64, int code) { ++ends[code]; });
    const test::InterfaceWatchdog watchdog(interfaceLimitMs);
    QRandomGenerator random(qEnvironmentVariableIntValue("IVR_PLAYBACK_STRESS_SEED"));
    for (int sequence = 0; sequence < count; ++sequence) {
        dialogs.answerDialog([&](QDialog& dialog) {
            auto& window = static_cast<RehearsalWindow&>(dialog);
            window.show();
            if (sequence == 0) {
                // The sequence that once froze the window for good.
                for (const QString& name :
                     {u"cmdCall"_s, u"cmdKey_2"_s, u"cmdHangUp"_s, u"cmdCall"_s, u"cmdKey_2"_s})
                    button(window, name)->click();
                QTest::keyClick(&window, Qt::Key_9);
            }
            for (int events = 1 + random.bounded(8); events > 0; --events)
                randomEvent(window, editor, random);
            // The window closes whatever plays.
        });
        button(editor, u"cmdRehearse"_s)->click();
        if (random.bounded(4) == 0)
            clickIfEnabled(button(editor, u"cmdPlay_0"_s));
    }
    // After the storm a call's greeting is still heard to its end, or found to have no device.
    const int aborted = ends.value(PromptPlayer::Aborted);
    int final = 0;
    dialogs.answerDialog([&](QDialog& dialog) {
        ends.clear();
        button(dialog, u"cmdCall"_s)->click();
        for (const QDeadlineTimer deadline(20000); !final && !deadline.hasExpired();) {
            QTest::qWait(50);
            ends.remove(PromptPlayer::Aborted);
            final = ends.isEmpty() ? 0 : ends.firstKey();
        }
    });
    button(editor, u"cmdRehearse"_s)->click();
    std::printf("aborted=%d final=%d longest=%d\n", aborted, final, watchdog.longestWaitMs());
    return 0;
}

} // namespace

class TestPlaybackStress : public QObject
{
    Q_OBJECT

private slots:
    void rapidEventsNeverHangTheWindow_data()
    {
        QTest::addColumn<bool>("withServer");
        QTest::newRow("without a sound server") << false;
        QTest::newRow("with a PulseAudio null sink") << true;
    }

    void rapidEventsNeverHangTheWindow()
    {
        QFETCH(bool, withServer);
        std::optional<test::NullSoundServer> server;
        QProcessEnvironment environment = test::environmentWithoutSoundServer();
        if (withServer) {
            server.emplace();
            if (!server->isRunning())
                QSKIP("pulseaudio is missing (scripts/setup installs it)");
            environment = server->environment();
        }
        const quint32 seed = QRandomGenerator::global()->generate();
        environment.insert(QString::fromLatin1(childVariable), QString::number(sequences));
        environment.insert(u"IVR_PLAYBACK_STRESS_SEED"_s, QString::number(seed));
        QProcess child;
        child.setProcessEnvironment(environment);
        child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        child.start(QCoreApplication::applicationFilePath(), {});
        QVERIFY(child.waitForFinished(240000));
        const QString report = QString::fromLocal8Bit(child.readAllStandardOutput()).trimmed();
        qInfo("seed %u: %s", seed, qPrintable(report));
        QCOMPARE(child.exitStatus(), QProcess::NormalExit);
        QCOMPARE(child.exitCode(), 0);
        QMap<QString, int> counts;
        for (const QString& pair : report.split(u' '))
            counts.insert(pair.section(u'=', 0, 0), pair.section(u'=', 1).toInt());
        // Prompts were cut short by others, and the last one was heard through the server.
        QVERIFY(counts.value(u"aborted"_s) > 0);
        QCOMPARE(counts.value(u"final"_s),
                 int(withServer ? PromptPlayer::Successful : PromptPlayer::NoSoundDevice));
    }
};

int main(int argc, char** argv)
{
    QApplication application(argc, argv);
    if (qEnvironmentVariableIsSet(childVariable))
        return runSequences(qEnvironmentVariableIntValue(childVariable));
    TestPlaybackStress test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}

#include "tst_playbackstress.moc"
