// The call-flow picture of a menu-tree library: what it says about each menu, where it puts
// the boxes, and the SVG text written from it.
#include "editor/callflow.h"
#include "editor/callflowlayout.h"
#include "editor/callflowsvg.h"
#include "settings/profilestore.h"
#include "support/programfolder.h"

#include <QTest>
#include <QXmlStreamReader>

using namespace Qt::Literals::StringLiterals;
using namespace ivr;
using namespace ivr::test;

namespace {

// Root A (class 0) with keys 1 and 2 and a no-dial branch; root K (class 1), whose key 1 plays
// the exchange's built-in prompt.
const QByteArray librarySettings = "[ListView]\r\n"
                                   "root=A,K\r\n"
                                   "rootA=4301\r\n"
                                   "classA=0\r\n"
                                   "codeA=B,E\r\n"
                                   "A=2,1\r\n"
                                   "rootK=4305\r\n"
                                   "classK=1\r\n"
                                   "K=1\r\n"
                                   "[Oper]\r\n"
                                   "B=4101\r\n"
                                   "E=4104\r\n"
                                   "B1=%%%4108\r\n"
                                   "[FileName]\r\n"
                                   "A_c0=E\r\n"
                                   "A_NoDial=1\r\n"
                                   "A1=one.mp3\r\n"
                                   "A1_c0=B\r\n"
                                   "A1_c1=2\r\n"
                                   "A2_c0=B\r\n"
                                   "A2_c1=999\r\n"
                                   "[NoDial]\r\n"
                                   "A=nd.mp3\r\n"
                                   "A_c0=B\r\n"
                                   "A_c1=0\r\n";

// Stands between an operation and its parameter in the texts buildCallFlow() gives.
const QString arrow = u" \u203A "_s;

// A fresh program folder with the library above, read into a menu tree. Members are initialised in
// the order they are declared, and installation and settings are each made from the member before
// them, so that order must stay.
struct Library
{
    Library() : folder(ProgramData::Installed), installation(folder.installation(u"Lib"_s))
    {
        // The store is shared and every Library uses the same name, so what an earlier test left
        // in it is dropped before the new file is written. The tree comes last because it is built
        // from that file's settings.
        ProfileStore::shared().clear();
        folder.writeFile(u"Lib/config.ini"_s, librarySettings);
        tree.BuildMenuTree(settings);
    }
    TemporaryProgramFolder folder;
    Installation installation;
    Settings settings{installation};
    MenuTree tree;
};

// The contents of the text elements in document order, with entities decoded; *rectCount gets the
// number of rect elements. Broken XML gives a single line with the error instead, so that a
// comparison in the test fails and shows the reason.
QStringList svgTexts(const QByteArray& svg, int* rectCount)
{
    QStringList texts;
    *rectCount = 0;
    QXmlStreamReader reader(svg);
    while (!reader.atEnd()) {
        reader.readNext();
        if (reader.isStartElement() && reader.name() == u"rect"_s)
            ++*rectCount;
        // Comes after the rect check because readElementText() moves the reader on to the
        // element's end tag.
        if (reader.isStartElement() && reader.name() == u"text"_s)
            texts << reader.readElementText();
    }
    if (reader.hasError())
        texts = QStringList{u"XML error: "_s + reader.errorString()};
    return texts;
}

} // namespace

// Each test that needs a library builds its own, so none depends on the order they run in.
class TestCallFlow : public QObject
{
    Q_OBJECT

private slots:
    void menusAsTheCallerMeetsThem();
    void readingWritesNothing();
    void layoutPlacesChildrenRightOfTheirMenu();
    // Fills the rows fitText() runs through; Qt Test pairs the two by name.
    void fitText_data();
    void fitText();
    void svgIsWellFormedAndEscaped();
};

void TestCallFlow::menusAsTheCallerMeetsThem()
{
    Library library;
    const CallFlow flow = buildCallFlow(library.settings, library.tree);
    QCOMPARE(flow.roots.size(), 2);
    // A, A1, A2, K and K1; the no-dial branch belongs to the node of A and is not counted.
    QCOMPARE(flow.nodeCount(), 5);

    const CallFlowNode& day = flow.roots.at(0);
    QCOMPARE(day.caption, u"Day menu"_s);
    QCOMPARE(day.digit, QString());
    QCOMPARE(day.operation, u"Replay this menu"_s);
    QVERIFY(day.noDial);
    // Stored positions count from 0: A_c1=0 under [NoDial] is extension #1, as A1_c1=2 is #3
    // below.
    QCOMPARE(day.noDialOperation, u"Transfer to extension"_s + arrow + u"Extension #1"_s);
    QCOMPARE(day.noDialPrompt, u"nd.mp3"_s);
    QCOMPARE(day.children.size(), 2);

    // The settings file lists A=2,1, yet key 1 comes first: the stored order is not kept.
    const CallFlowNode& key1 = day.children.at(0);
    QCOMPARE(key1.digit, u"1"_s);
    QCOMPARE(key1.caption, u"Key #1"_s);
    QCOMPARE(key1.operation, u"Transfer to extension"_s + arrow + u"Extension #3"_s);
    QCOMPARE(key1.prompt, u"one.mp3"_s);
    QVERIFY(!key1.noDial);
    QVERIFY(!key1.builtInPrompt);
    // A stored position beyond its list is shown, not hidden: past the end of a numbered series
    // as the number it stands for.
    QCOMPARE(day.children.at(1).operation,
             u"Transfer to extension"_s + arrow + u"Extension #1000"_s);

    const CallFlowNode& system = flow.roots.at(1);
    QVERIFY(!system.builtInPrompt); // a root of class 1 has no menu file at all
    QCOMPARE(system.children.size(), 1);
    QCOMPARE(system.children.at(0).caption, u"K1"_s);
    // K1 has no entry under [FileName], so its operation is empty and its prompt counts as the
    // built-in one.
    QVERIFY(system.children.at(0).builtInPrompt);
    QCOMPARE(system.children.at(0).operation, QString());
}

void TestCallFlow::readingWritesNothing()
{
    Library library;
    // Taken after the constructor has built the tree, so that only a write by buildCallFlow() can
    // make a difference.
    const QByteArray before = library.folder.readFile(u"Lib/config.ini"_s);
    buildCallFlow(library.settings, library.tree);
    QCOMPARE(library.folder.readFile(u"Lib/config.ini"_s), before);
}

void TestCallFlow::layoutPlacesChildrenRightOfTheirMenu()
{
    Library library;
    const CallFlowTexts texts{u"Call flow: Lib"_s, u"Caller dials nothing"_s, u"No operation"_s,
                              u"No prompt"_s, u"Built-in prompt"_s};
    const CallFlowLayout layout =
        layoutCallFlow(buildCallFlow(library.settings, library.tree), texts);

    // Five menus and one no-dial branch; every box but the two roots hangs on one line.
    QCOMPARE(layout.boxes.size(), 6);
    QCOMPARE(layout.edges.size(), 4);
    const QRectF page(QPointF(0, 0), layout.size);
    for (qsizetype i = 0; i < layout.boxes.size(); ++i) {
        // Touching is allowed: contains() accepts a box that reaches the border of the page, and
        // intersects() is false for two boxes that share only a side.
        QVERIFY(page.contains(layout.boxes.at(i).rect));
        for (qsizetype j = i + 1; j < layout.boxes.size(); ++j)
            QVERIFY2(!layout.boxes.at(i).rect.intersects(layout.boxes.at(j).rect),
                     qPrintable(layout.boxes.at(i).title + u" / "_s + layout.boxes.at(j).title));
    }
    for (const CallFlowEdge& edge : layout.edges) {
        // Checked first because first() and last() need a point to return. Only the two ends are
        // compared below, so a bend between them may lie anywhere.
        QVERIFY(edge.points.size() >= 2);
        QVERIFY(edge.points.first().x() < edge.points.last().x());
    }

    QStringList labels;
    for (const CallFlowEdge& edge : layout.edges)
        labels << (edge.dashed ? u"dashed"_s : edge.label);
    // The order counts as well: the no-dial branch of A, its keys 1 and 2, then key 1 of K.
    QCOMPARE(labels, (QStringList{u"dashed"_s, u"1"_s, u"2"_s, u"1"_s}));

    const auto noDial =
        std::find_if(layout.boxes.cbegin(), layout.boxes.cend(), [](const CallFlowBox& box) {
            return box.style == CallFlowBox::Style::NoDial;
        });
    // Ends the test before the iterator is dereferenced when no such box was found.
    QVERIFY(noDial != layout.boxes.cend());
    QCOMPARE(noDial->title, u"Caller dials nothing"_s);
    QCOMPARE(noDial->lines.last(), u"\u266A nd.mp3"_s);
    const auto builtIn = std::find_if(layout.boxes.cbegin(), layout.boxes.cend(),
                                      [](const CallFlowBox& box) { return box.title == u"K1"_s; });
    QVERIFY(builtIn != layout.boxes.cend());
    // Both lines use the texts passed in, since K1 has neither an operation nor a prompt file of
    // its own.
    QCOMPARE(builtIn->lines, (QStringList{u"No operation"_s, u"\u266A Built-in prompt"_s}));
}

void TestCallFlow::fitText_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("maxLines");
    QTest::addColumn<QStringList>("lines");
    // 12-pixel text in 60 pixels: 8 narrow characters or 5 wide ones.
    QTest::newRow("fits") << u"Key #1"_s << 2 << QStringList{u"Key #1"_s};
    // "Play music" would be 10 characters, so the line ends after "Play"; "music x3" fills the
    // second with exactly 8.
    QTest::newRow("broken at a blank")
        << u"Play music x3"_s << 2 << QStringList{u"Play"_s, u"music x3"_s};
    // "Transfer" alone would fill the 8 places; its last letter gives way to the ellipsis that
    // marks the cut.
    QTest::newRow("ellipsis on the last line")
        << u"Transfer to extension"_s << 1 << QStringList{u"Transfe\u2026"_s};
    // Text without blanks is broken between characters: 7 wide ones make lines of 5 and 2.
    QTest::newRow("wide characters")
        << u"转接到分机号码"_s << 2 << QStringList{u"转接到分机"_s, u"号码"_s};
    QTest::newRow("blanks collapsed") << u"  a   b  "_s << 1 << QStringList{u"a b"_s};
    // No text gives no line at all, not one empty line.
    QTest::newRow("empty") << QString() << 2 << QStringList();
}

void TestCallFlow::fitText()
{
    QFETCH(QString, text);
    QFETCH(int, maxLines);
    QFETCH(QStringList, lines);
    // Qualified because the test slot of the same name hides the function inside this class.
    QCOMPARE(ivr::fitText(text, 60, 12, maxLines), lines);
}

void TestCallFlow::svgIsWellFormedAndEscaped()
{
    Library library;
    // The library name holds characters XML reserves. The reader decodes them, so the title below
    // compares equal only if it was escaped; a bare "&" or "<" would end the reading with an
    // error.
    const CallFlowLayout layout = layoutCallFlow(buildCallFlow(library.settings, library.tree),
                                                 callFlowTexts(library.installation, u"R&D <1>"_s));
    int rects = 0;
    const QStringList texts = svgTexts(callFlowSvg(layout), &rects);
    QCOMPARE(rects, layout.boxes.size() + 1); // the background too
    QCOMPARE(texts.first(), u"Call flow: R&D <1>"_s);
    QVERIFY(texts.contains(u"Day menu"_s));
    QVERIFY(texts.contains(u"\u266A one.mp3"_s));
    QVERIFY(texts.contains(u"Caller dials nothing"_s));
    QCOMPARE(texts.count(u"1"_s), 2); // the digit badges of both keys 1
}

// Runs on a QCoreApplication, without a display, so the layout and the SVG tested here must not
// come to need a QGuiApplication.
QTEST_GUILESS_MAIN(TestCallFlow)
#include "tst_callflow.moc"
