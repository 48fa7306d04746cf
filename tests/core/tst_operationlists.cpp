/*
 * Checks how the editor's option lists are expanded: which range of numbers a series key gets in
 * each operation list, how a comma-separated option text becomes a list of options, and how an
 * option's caption is put together. The first two tests are table-driven: Qt Test runs the
 * matching _data slot first, then the test once per row. Expected lists are built by two small
 * helpers, independently of the code under test, and compared whole, so order and duplicates count
 * too.
 */
#include "editor/operationlists.h"

#include <QTest>

using namespace Qt::Literals::StringLiterals;
using ivr::NumberRange;
using ivr::OperationList;
using ivr::OperationOption;
using ivr::SeriesLimits;

// QTest::addColumn accepts only types known to the meta-type system, and the declaration has to
// stand outside any namespace.
Q_DECLARE_METATYPE(std::optional<NumberRange>)
Q_DECLARE_METATYPE(SeriesLimits)

namespace {

// The extension limit comes first, then the group limit. They differ so that a mix-up of the two
// shows in the table.
constexpr SeriesLimits limits{64, 16};

// Options written compactly: "4101" is a text key, "4108:3" a member of a series.
QList<OperationOption> options(const QStringList& compact)
{
    QList<OperationOption> result;
    for (const QString& item : compact) {
        // An item without a colon, even an empty one, becomes an option with no number. After a
        // colon, text that is not a number would turn into 0 without a warning.
        const qsizetype colon = item.indexOf(u':');
        if (colon < 0)
            result.append({item, std::nullopt});
        else
            result.append({item.left(colon), item.mid(colon + 1).toInt()});
    }
    return result;
}

// Both ends are included, so 0 to 9 gives ten options; a last below first gives none.
QList<OperationOption> series(const QString& textKey, int first, int last)
{
    QList<OperationOption> result;
    for (int n = first; n <= last; ++n)
        result.append({textKey, n});
    return result;
}

} // namespace

class TestOperationLists : public QObject
{
    Q_OBJECT

private slots:
    void seriesRangeFollowsTheTable_data()
    {
        QTest::addColumn<QString>("textKey");
        QTest::addColumn<OperationList>("list");
        QTest::addColumn<std::optional<NumberRange>>("range");

        // Empty means that the list gives the key no range of its own; expandOptionList then falls
        // back on an earlier series.
        const std::optional<NumberRange> other;
        const std::optional<NumberRange> ext = NumberRange{1, 64};
        const std::optional<NumberRange> group = NumberRange{1, 16};
        const std::optional<NumberRange> zeroToNine = NumberRange{0, 9};
        const std::optional<NumberRange> oneToNine = NumberRange{1, 9};
        const std::optional<NumberRange> oneToThree = NumberRange{1, 3};

        struct Row
        {
            const char* key;
            std::array<std::optional<NumberRange>, 5> ranges;
        };
        // The same key can differ by list: 4115 runs from 0 to 9 for the second key but has no
        // range for the third.
        const Row table[] = {
            {"4108", {other, ext, ext, ext, ext}},
            {"4113", {group, group, group, group, group}},
            {"4114", {zeroToNine, zeroToNine, zeroToNine, zeroToNine, zeroToNine}},
            {"4115", {other, zeroToNine, other, zeroToNine, other}},
            {"4116", {oneToThree, other, other, other, other}},
            {"4117", {other, oneToNine, other, oneToNine, other}},
            {"4118", {other, other, oneToNine, other, oneToNine}},
            {"4124", {zeroToNine, other, other, other, other}},
            {"4125", {other, zeroToNine, other, zeroToNine, other}},
            {"4136", {other, other, oneToNine, other, other}},
            {"4137", {other, other, zeroToNine, other, other}},
            {"4138", {other, oneToNine, other, other, other}},
            {"4199", {other, other, other, other, other}},
        };
        // The order here must match the order of the ranges in each Row, since both are read with
        // the same column index.
        const std::pair<OperationList, const char*> lists[] = {
            {OperationList::FirstKey, "first"},      {OperationList::SecondKey, "second"},
            {OperationList::ThirdKey, "third"},      {OperationList::SecondNoDial, "noDial2"},
            {OperationList::ThirdNoDial, "noDial3"},
        };
        for (const Row& row : table) {
            for (std::size_t column = 0; column < 5; ++column) {
                QTest::addRow("%s %s", row.key, lists[column].second)
                    << QString::fromLatin1(row.key) << lists[column].first << row.ranges[column];
            }
        }
    }

    void seriesRangeFollowsTheTable()
    {
        QFETCH(QString, textKey);
        QFETCH(OperationList, list);
        QFETCH(std::optional<NumberRange>, range);
        QCOMPARE(ivr::seriesRange(textKey, list, limits), range);
    }

    void expandOptionList_data()
    {
        QTest::addColumn<QString>("optionList");
        QTest::addColumn<OperationList>("list");
        QTest::addColumn<SeriesLimits>("limits");
        QTest::addColumn<QList<OperationOption>>("expected");

        QTest::newRow("empty text is no option")
            << QString() << OperationList::SecondKey << limits << QList<OperationOption>();
        QTest::newRow("text keys keep their order") << u"4121,4122"_s << OperationList::SecondKey
                                                    << limits << options({u"4121"_s, u"4122"_s});
        // The prefix %%% marks a series and is not counted: %%%41149 is read as series 4114, and
        // the trailing 9 is dropped.
        QTest::newRow("only four characters of a key count")
            << u"41219,%%%41149"_s << OperationList::SecondKey << limits
            << options({u"4121"_s}) + series(u"4114"_s, 0, 9);
        QTest::newRow("text key then extension series up to extMaxNum")
            << u"4101,%%%4108"_s << OperationList::SecondKey << SeriesLimits{3, 32}
            << options({u"4101"_s, u"4108:1"_s, u"4108:2"_s, u"4108:3"_s});
        // The first 4199 has nothing to repeat and gives the single member 0; the last one takes 0
        // to 9 from 4114, making 21 options in all.
        QTest::newRow("a key of no range starts at 0 to 0, later repeats the one before")
            << u"%%%4199,%%%4114,%%%4199"_s << OperationList::SecondKey << limits
            << series(u"4199"_s, 0, 0) + series(u"4114"_s, 0, 9) + series(u"4199"_s, 0, 9);
        // The plain key 4170 in between does not reset the remembered range, so 4125 still gets 1
        // to 3 from 4116.
        QTest::newRow("other repeats the previous series of the same list")
            << u"%%%4116,4170,%%%4125"_s << OperationList::FirstKey << limits
            << series(u"4116"_s, 1, 3) + options({u"4170"_s}) + series(u"4125"_s, 1, 3);
        QTest::newRow("group series up to groupMaxNum")
            << u"%%%4113"_s << OperationList::ThirdNoDial << SeriesLimits{256, 2}
            << series(u"4113"_s, 1, 2);
        // The range 1 to 0 holds no number, yet the entries after it are still expanded.
        QTest::newRow("extMaxNum 0 gives an empty series")
            << u"%%%4108,4101"_s << OperationList::ThirdKey << SeriesLimits{0, 32}
            << options({u"4101"_s});
        QTest::newRow("an empty entry is an option without caption")
            << u"4101,,4102"_s << OperationList::SecondKey << limits
            << options({u"4101"_s, QString(), u"4102"_s});
    }

    void expandOptionList()
    {
        QFETCH(QString, optionList);
        QFETCH(OperationList, list);
        // This local hides the file-wide limits, so each row is expanded with its own.
        QFETCH(SeriesLimits, limits);
        QFETCH(QList<OperationOption>, expected);
        QCOMPARE(ivr::expandOptionList(optionList, list, limits), expected);
    }

    void optionCaptionAppendsTheNumber()
    {
        // The number follows the caption directly; the space comes from the caption itself. A 0 is
        // still appended, and only a missing number leaves the caption as it is.
        QCOMPARE(ivr::optionCaption({u"4108"_s, 12}, u"Extension "_s), u"Extension 12"_s);
        QCOMPARE(ivr::optionCaption({u"4108"_s, 0}, QString()), u"0"_s);
        QCOMPARE(ivr::optionCaption({u"4101"_s, std::nullopt}, u"Transfer"_s), u"Transfer"_s);
    }
};

QTEST_GUILESS_MAIN(TestOperationLists)
#include "tst_operationlists.moc"
