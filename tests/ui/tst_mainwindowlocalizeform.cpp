/*
 * Checks how LocalizeForm swaps the captions of a window for texts from a language file. A small
 * english.lng is written once into a temporary program folder; the tests then build widgets in
 * memory, call LocalizeForm on their window and compare what the widgets show. The window's object
 * name selects the section of the file, and the start of a caption is the key within it. The
 * installation the tests share is filled in by initTestCase, which Qt Test runs before them.
 */
#include "settings/installation.h"
#include "settings/profilestore.h"
#include "support/programfolder.h"
#include "support/ui/plaineditor.h"
#include "ui/editorwindow.h"
#include "ui/localizeform.h"
#include "ui/mnemonics.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>

using namespace Qt::Literals::StringLiterals;

namespace ivr::test {

class LocalizeFormTest : public QObject
{
    Q_OBJECT

private:
    TemporaryProgramFolder m_folder;
    Installation m_installation;

private slots:
    void initTestCase()
    {
        // Key 1013 stands in both sections with different texts, so a lookup that ignored the
        // section could be told by "Wrong section".
        m_folder.writeFile(u"config/english.lng"_s, "[frmTest]\r\n"
                                                    "MDIF=Window caption\r\n"
                                                    "1013=Exit text\r\n"
                                                    "3=Three\r\n"
                                                    "1014=Frame text\r\n"
                                                    "1019=Check text\r\n"
                                                    "4257=Option text\r\n"
                                                    "2015=Menu text\r\n"
                                                    "7=Seven\r\n"
                                                    "[frmOther]\r\n"
                                                    "1013=Wrong section\r\n");
        m_installation = m_folder.installation();
    }

    // Qt Test calls this before each test and each data row, so settings held in the shared store
    // do not pass from one to the next.
    void init() { ProfileStore::shared().clear(); }

    void replacesCaptionsThatBeginWithAKey_data()
    {
        QTest::addColumn<QString>("caption");
        QTest::addColumn<QString>("shown");
        QTest::newRow("key and designer text") << u"1013Exit"_s << u"Exit text"_s;
        QTest::newRow("key with equals sign") << u"1013=Exit"_s << u"Exit text"_s;
        QTest::newRow("single digit") << u"3"_s << u"Three"_s;
        QTest::newRow("word") << u"Edit"_s << u"Edit"_s;
        QTest::newRow("dots") << u"..."_s << u"..."_s;
        QTest::newRow("dash") << u"-"_s << u"-"_s;
        QTest::newRow("empty") << QString() << QString();
        // Neither 0000 nor 1003 has an entry, yet they end differently: 0000 counts as no key and
        // stays, while 1003 is a key without a text and empties the caption.
        QTest::newRow("zero") << u"0000"_s << u"0000"_s;
        QTest::newRow("missing key empties") << u"1003机型"_s << QString();
    }

    void replacesCaptionsThatBeginWithAKey()
    {
        QFETCH(QString, caption);
        QFETCH(QString, shown);
        QWidget window;
        window.setObjectName(u"frmTest"_s);
        auto* label = new QLabel(caption, &window);
        auto* button = new QPushButton(caption, &window);
        LocalizeForm(m_installation, &window);
        QCOMPARE(label->text(), shown);
        // A button's text may carry a mnemonic marker, which is taken out before the comparison.
        QCOMPARE(withoutMnemonic(button->text()), shown);
    }

    void coversEveryKindOfCaptionedControl()
    {
        QWidget window;
        window.setObjectName(u"frmTest"_s);
        // This title is matched by the entry MDIF, the first four letters, so a window's key need
        // not be a number.
        window.setWindowTitle(u"MDIForm1"_s);
        auto* frame = new QGroupBox(u"1014操作码"_s, &window);
        auto* check = new QCheckBox(u"1019开通"_s, frame);
        auto* option = new QRadioButton(u"4257"_s, frame);
        auto* menu = new QMenu(u"Edit"_s, &window);
        QAction* item = menu->addAction(u"2015"_s);
        QAction* separator = menu->addSeparator();
        // What a line edit or a combo box holds is content, not a caption: 1013 has an entry in
        // the section, but both must still read 1013 afterwards.
        auto* text = new QLineEdit(u"1013"_s, &window);
        auto* list = new QComboBox(&window);
        list->addItem(u"1013"_s);

        LocalizeForm(m_installation, &window);
        QCOMPARE(window.windowTitle(), u"Window caption"_s);
        QCOMPARE(frame->title(), u"Frame text"_s);
        QCOMPARE(check->text(), u"Check text"_s);
        QCOMPARE(option->text(), u"Option text"_s);
        QCOMPARE(menu->title(), u"Edit"_s);
        QCOMPARE(item->text(), u"Menu text"_s);
        QVERIFY(separator->isSeparator());
        QCOMPARE(text->text(), u"1013"_s);
        QCOMPARE(list->itemText(0), u"1013"_s);
    }

    // A window title is treated more strictly than a label: "Edit" on a label stays, but a title
    // without an entry is emptied.
    void aWindowCaptionThatIsNoKeyBecomesEmpty()
    {
        QWidget window;
        window.setObjectName(u"frmTest"_s);
        window.setWindowTitle(u"Something"_s);
        LocalizeForm(m_installation, &window);
        QCOMPARE(window.windowTitle(), QString());
    }

    void leavesHostedEditorsToThemselves()
    {
        QWidget window;
        window.setObjectName(u"frmTest"_s);
        // The same caption sits once inside the editor and once directly on the window, so the two
        // labels show where the walk through the children stops.
        auto* editor = new PlainEditor(&window);
        auto* editorLabel = new QLabel(u"7"_s, editor);
        auto* ownLabel = new QLabel(u"7"_s, &window);
        LocalizeForm(m_installation, &window);
        QCOMPARE(ownLabel->text(), u"Seven"_s);
        QCOMPARE(editorLabel->text(), u"7"_s);
    }
};

} // namespace ivr::test

QTEST_MAIN(ivr::test::LocalizeFormTest)
#include "tst_mainwindowlocalizeform.moc"
