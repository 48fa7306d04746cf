/*
 * Checks that ProfileDocument::withRawEdits, given a list of edits, makes the same bytes as the
 * same edits applied singly, each to a newly parsed file. The helper oneAfterTheOther is the
 * yardstick: the named rows compare both ways with bytes written out by hand, and the random test
 * then relies on the helper alone to judge thousands of small, odd files. Edits are built by edit
 * and removal, which differ in whether the value is present.
 */
#include "settings/profiledocument.h"

#include <QRandomGenerator>
#include <QTest>

using namespace Qt::Literals::StringLiterals;
using ivr::CodePage;
using ivr::ProfileDocument;
using RawEdit = ProfileDocument::RawEdit;
using RawEdits = QList<RawEdit>;

// Makes the list known to Qt's type system, so that it can be a column type of the data rows.
Q_DECLARE_METATYPE(RawEdits)

namespace {

// The names go in twice, as text and as Latin-1 bytes, so a name with characters outside Latin-1
// cannot be given here. A value of std::nullopt takes the entry out, while an empty value leaves
// the key with nothing after the equals sign.
RawEdit edit(const QString& section, const QString& key, std::optional<QByteArray> value,
             bool keepSection = true)
{
    return {section, key, section.toLatin1(), key.toLatin1(), std::move(value), keepSection};
}

RawEdit removal(const QString& section, const QString& key, bool keepSection = true)
{
    return edit(section, key, std::nullopt, keepSection);
}

// The edits made one at a time, each on the file the ones before it left.
QByteArray oneAfterTheOther(QByteArray bytes, const RawEdits& edits, CodePage codePage)
{
    // Parsing anew for each edit means that it meets the sections and entries as the earlier edits
    // left them, even where one of them has turned an entry into a header.
    for (const RawEdit& single : edits)
        bytes = ProfileDocument(bytes, codePage).withRawEdits({single});
    return bytes;
}

} // namespace

class TestProfileDocument : public QObject
{
    Q_OBJECT

private slots:
    void rawEditsGiveTheBytesOfOneAfterTheOther_data()
    {
        QTest::addColumn<QByteArray>("file");
        QTest::addColumn<RawEdits>("edits");
        QTest::addColumn<QByteArray>("expected");

        // The value goes in directly behind the equals sign with its blanks, and the blank before
        // the sign in "2 =" stays. The section l is found as [L].
        QTest::newRow("values back exactly, blanks and all")
            << "[L]\r\n1=\r\n2 =\r\n3=x\r\n"_ba
            << RawEdits{edit(u"L"_s, u"1"_s, " 2,3 "), edit(u"l"_s, u"2"_s, "  "),
                        edit(u"L"_s, u"3"_s, "")}
            << "[L]\r\n1= 2,3 \r\n2 =  \r\n3=\r\n"_ba;
        QTest::newRow("entries and a section added back")
            << "[L]\r\nroot=1\r\n[S]\r\nx=1"_ba
            << RawEdits{edit(u"L"_s, u"1"_s, "2"), edit(u"N"_s, u"a"_s, "1"),
                        edit(u"S"_s, u"y"_s, "2"), edit(u"L"_s, u"12"_s, "5"),
                        edit(u"N"_s, u"b"_s, "")}
            << "[L]\r\nroot=1\r\n1=2\r\n12=5\r\n[S]\r\nx=1\r\ny=2\r\n[N]\r\na=1\r\nb=\r\n"_ba;
        // With keepSection false the header goes along with the last entry. The comment line of
        // [S] stays and so ends up below a=1.
        QTest::newRow("every entry of a section taken out, header last")
            << "[A]\r\na=1\r\n[S]\r\nx=1\r\n; note\r\ny=2\r\n[T]\r\nz=3\r\n"_ba
            << RawEdits{removal(u"S"_s, u"x"_s, false), removal(u"S"_s, u"y"_s, false),
                        removal(u"T"_s, u"z"_s, false)}
            << "[A]\r\na=1\r\n; note\r\n"_ba;
        // Once the first line of a key given twice is out, the second is the section's only
        // entry, and taking that out leaves the line below the header before it.
        QTest::newRow("a key given twice in a section")
            << "[S]\r\nx=1\r\nx=2\r\ny=3\r\n"_ba
            << RawEdits{removal(u"S"_s, u"y"_s, false), removal(u"S"_s, u"x"_s, false),
                        removal(u"S"_s, u"x"_s, false)}
            << "x=2\r\n"_ba;
        // With b=2 gone, a=1 is the last entry, so c=3 goes right below it and above the empty
        // line and the note.
        QTest::newRow("an entry added after one taken out goes after the entry left")
            << "[S]\r\na=1\r\n\r\n; note\r\nb=2\r\n"_ba
            << RawEdits{removal(u"S"_s, u"b"_s), edit(u"S"_s, u"c"_s, "3")}
            << "[S]\r\na=1\r\nc=3\r\n\r\n; note\r\n"_ba;
        // Adding c=3 first gives b=2 the line ending it lacked; taking b=2 out then removes that
        // line with its ending, and c=3 keeps its own.
        QTest::newRow("the line an entry was added after taken out, no ending")
            << "[S]\nb=2"_ba << RawEdits{edit(u"S"_s, u"c"_s, "3"), removal(u"S"_s, u"b"_s)}
            << "[S]\nc=3\n"_ba;
        // The old place is not remembered: a comes back below b, as any new entry would.
        QTest::newRow("taken out and put back")
            << "[S]\r\na=1\r\nb=2\r\n"_ba
            << RawEdits{removal(u"S"_s, u"a"_s), edit(u"S"_s, u"a"_s, "9")}
            << "[S]\r\nb=2\r\na=9\r\n"_ba;
        // The first edit makes the line [k=x], which reads as a header. [S] therefore ends above
        // it, c=3 goes directly below [S], and b=2 now belongs to the new section.
        QTest::newRow("a value that turns its line into a header")
            << "[S]\r\n[k=1\r\nb=2\r\n"_ba
            << RawEdits{edit(u"S"_s, u"[k"_s, "x]"), edit(u"S"_s, u"c"_s, "3")}
            << "[S]\r\nc=3\r\n[k=x]\r\nb=2\r\n"_ba;
        QTest::newRow("endings of the lines around")
            << "[S]\ra=1\r\n[T]\nb=2\r"_ba
            << RawEdits{edit(u"S"_s, u"c"_s, "3"), edit(u"T"_s, u"d"_s, "4"),
                        edit(u"U"_s, u"e"_s, "5")}
            << "[S]\ra=1\r\nc=3\r\n[T]\nb=2\rd=4\r[U]\re=5\r"_ba;
    }

    // The undo of a large edit puts thousands of entries back in one pass; the file must come
    // out as putting them back one at a time makes it.
    void rawEditsGiveTheBytesOfOneAfterTheOther()
    {
        QFETCH(QByteArray, file);
        QFETCH(RawEdits, edits);
        QFETCH(QByteArray, expected);
        // Checked first, so that a wrong yardstick shows up here and not as a fault of the
        // combined edit.
        QCOMPARE(oneAfterTheOther(file, edits, CodePage::Western), expected);
        QCOMPARE(ProfileDocument(file, CodePage::Western).withRawEdits(edits), expected);
    }

    void randomRawEditsGiveTheBytesOfOneAfterTheOther()
    {
        // Headers in other case, with blanks or without a closing bracket, a repeated key, lines
        // that are no entries, and two bytes that make one character in GBK but two in the Western
        // code page.
        const QList<QByteArray> lines = {
            "[S]",      "[s]",   "[T]", " [ S ] ", "a=1",    "A = 2 ", "b=",   "c=x",
            "a=dup",    "; c",   "",    "  ",      "[k=v",   "[X",     "e=[",  "=v",
            "noequals", "f=1\t", "[U]", "g=1",     "d =  y", "[S",     "h=\t", "\xbb\xb6=1"};
        const QList<QByteArray> endings = {"\r\n", "\n", "\r"};
        const QStringList sections = {u"S"_s, u"s"_s, u"T"_s, u"U"_s, u"N"_s, u"X"_s};
        const QStringList keys = {u"a"_s, u"A"_s, u"b"_s, u"c"_s,  u"d"_s,
                                  u"e"_s, u"f"_s, u"g"_s, u"[k"_s, u"h"_s};
        // The first three are drawn in five of six cases. The others include "x]", which can close
        // the bracket of a key such as "[k", and a value with a line break, which splits its line
        // in two.
        const QList<QByteArray> values = {"1", " 2", "", "x]", "  ", "a\r\nb"};
        // The fixed seed gives the same files and edits on every run, so the round named in a
        // failure can be repeated.
        QRandomGenerator random(20261216);
        for (int round = 0; round < 20000; ++round) {
            QByteArray file;
            const int lineCount = random.bounded(0, 10);
            for (int line = 0; line < lineCount; ++line) {
                file += lines[random.bounded(lines.size())];
                // The last line gets an ending in half of the cases. One draw in three picks among
                // the three endings and the rest take CR LF, which makes CR LF 2/3 + 1/9 = 7/9 of
                // them.
                if (line + 1 < lineCount || random.bounded(2))
                    file += endings[random.bounded(random.bounded(3) == 0 ? 3 : 1)];
            }
            RawEdits edits;
            for (int count = random.bounded(1, 8); count > 0; --count) {
                const QString& section = sections[random.bounded(sections.size())];
                const QString& key = keys[random.bounded(keys.size())];
                const bool keepSection = random.bounded(2) == 0;
                if (random.bounded(2) == 0)
                    edits << removal(section, key, keepSection);
                else
                    edits << edit(section, key,
                                  values[random.bounded(random.bounded(6) == 0 ? 6 : 3)],
                                  keepSection);
            }
            const CodePage codePage = round % 2 ? CodePage::Western : CodePage::Gbk;
            const QByteArray expected = oneAfterTheOther(file, edits, codePage);
            const QByteArray made = ProfileDocument(file, codePage).withRawEdits(edits);
            // Compared by hand rather than by QCOMPARE, so that the failure can show the file and
            // the edits. Percent encoding keeps line endings and bytes above ASCII readable in the
            // message.
            if (made != expected) {
                QString edited;
                for (const RawEdit& e : edits) {
                    edited += u" [%1] %2=%3 (keep %4)"_s.arg(
                        e.section, e.key,
                        e.rawValue ? QString::fromLatin1(e.rawValue->toPercentEncoding())
                                   : u"<out>"_s,
                        QString::number(e.keepSection));
                }
                QFAIL(qPrintable(u"round %1, file %2,%3"_s.arg(
                    QString::number(round), QString::fromLatin1(file.toPercentEncoding()),
                    edited)));
            }
        }
    }
};

QTEST_GUILESS_MAIN(TestProfileDocument)
#include "tst_profiledocument.moc"
