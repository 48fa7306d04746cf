#include "voiceset/voicesetplan.h"

#include <QTest>

using namespace Qt::Literals::StringLiterals;

class TestVoiceSetPlan : public QObject
{
    Q_OBJECT

private slots:
    void fileNameProblem_data()
    {
        QTest::addColumn<QString>("fileName");
        QTest::addColumn<bool>("problem");

        QTest::newRow("menu file") << u"21%%%2%%.mp3"_s << false;
        QTest::newRow("tone file") << u"SFTONE.wav"_s << false;
        QTest::newRow("dots inside a name") << u"a..b.mp3"_s << false;
        QTest::newRow("three dots") << u"..."_s << false;
        QTest::newRow("slash") << u"2/1.mp3"_s << true;
        QTest::newRow("backslash") << u"2\\1.mp3"_s << true;
        QTest::newRow("leading backslash") << u"\\evil.mp3"_s << true;
        QTest::newRow("dot") << u"."_s << true;
        QTest::newRow("dot dot") << u".."_s << true;
    }

    // Make writes each file directly into the output folder: a name that would reach anywhere
    // else is a problem that stops it, named in the description.
    void fileNameProblem()
    {
        QFETCH(QString, fileName);
        QFETCH(bool, problem);
        const QString description = ivr::fileNameProblem(ivr::Installation(), fileName);
        QCOMPARE(!description.isEmpty(), problem);
        if (problem)
            QVERIFY2(description.contains(fileName), qPrintable(description));
    }
};

QTEST_GUILESS_MAIN(TestVoiceSetPlan)
#include "tst_voicesetplan.moc"
