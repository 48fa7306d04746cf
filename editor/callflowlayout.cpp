/*
 * Works out the place of each box and connecting line of a call flow diagram, without drawing
 * anything. Layouter walks the tree depth first: the depth of a menu gives its column, and
 * m_nextTop, the next free row, only moves down. Children are placed before their parent, which is
 * then centred on them and joined to them by edges. Text is cut to the box by fitText, which goes
 * by estimated widths, so no font is needed.
 */
#include "editor/callflowlayout.h"

#include <algorithm>

using namespace Qt::Literals::StringLiterals;

namespace ivr {

namespace {

constexpr double margin = 24;
constexpr double boxWidth = 250;
constexpr double columnGap = 64;
constexpr double rowGap = 14;
constexpr double rootGap = 30;
constexpr double padding = 8;
constexpr double titleHeight = 18;
constexpr double lineHeight = 16;
constexpr double headingHeight = 44;
constexpr double textWidth = boxWidth - 2 * padding;

// Looks at single UTF-16 units, so the two halves of a surrogate pair each count as narrow.
bool isWide(QChar c)
{
    const char16_t u = c.unicode();
    return (u >= 0x1100 && u <= 0x115F) || (u >= 0x2E80 && u <= 0xA4CF) ||
           (u >= 0xAC00 && u <= 0xD7A3) || (u >= 0xF900 && u <= 0xFAFF) ||
           (u >= 0xFE30 && u <= 0xFE4F) || (u >= 0xFF00 && u <= 0xFF60) ||
           (u >= 0xFFE0 && u <= 0xFFE6);
}

// Serves for one run only, as boxes, edges and m_nextTop are not reset. The texts are held by
// reference and must outlive it.
class Layouter
{
public:
    Layouter(const CallFlowTexts& texts) : m_texts(texts) {}

    CallFlowLayout run(const CallFlow& flow)
    {
        m_layout.heading = texts().heading;
        m_layout.headingBaseline = QPointF(margin, margin + CallFlowLayout::headingFontPixels);
        m_nextTop = margin + headingHeight;
        for (const CallFlowNode& root : flow.roots) {
            place(root, 0, true);
            // The last box placed has already left rowGap below it, so adding 30 - 14 = 16 makes
            // the gap between two trees rootGap.
            m_nextTop += rootGap - rowGap;
        }
        double right = margin;
        double bottom = m_nextTop;
        for (const CallFlowBox& box : m_layout.boxes) {
            right = std::max(right, box.rect.right());
            bottom = std::max(bottom, box.rect.bottom());
        }
        const double headingRight =
            margin + estimatedTextWidth(m_layout.heading, CallFlowLayout::headingFontPixels);
        m_layout.size = QSizeF(std::max(right, headingRight) + margin, bottom + margin);
        return m_layout;
    }

private:
    const CallFlowTexts& texts() const { return m_texts; }

    // Depth 0 starts at 24, depth 1 at 338 and depth 2 at 652.
    static double columnLeft(int depth) { return margin + depth * (boxWidth + columnGap); }

    static QStringList contentLines(const QString& operation, const QString& prompt,
                                    bool builtInPrompt, const CallFlowTexts& texts)
    {
        QStringList lines = fitText(operation.isEmpty() ? texts.noOperation : operation, textWidth,
                                    CallFlowLayout::lineFontPixels, 2);
        const QString promptLine = !prompt.isEmpty() ? u"\u266A "_s + prompt
                                   : builtInPrompt   ? u"\u266A "_s + texts.builtInPrompt
                                                     : texts.noPrompt;
        lines << fitText(promptLine, textWidth, CallFlowLayout::lineFontPixels, 1);
        return lines;
    }

    static double boxHeight(const QStringList& lines)
    {
        // Two lines give 16 + 18 + 32 = 66, three give 82.
        return 2 * padding + titleHeight + lines.size() * lineHeight;
    }

    // Places a leaf at the next free row, or a menu centred on its children; returns its box index.
    qsizetype place(const CallFlowNode& node, int depth, bool isRoot)
    {
        CallFlowBox box;
        box.style = isRoot ? CallFlowBox::Style::Root : CallFlowBox::Style::Menu;
        box.title = fitText(node.caption, textWidth, CallFlowLayout::titleFontPixels, 1).value(0);
        box.lines = contentLines(node.operation, node.prompt, node.builtInPrompt, texts());
        const double height = boxHeight(box.lines);
        // Taken before the children move m_nextTop down, as the upper limit for this box.
        const double top = m_nextTop;

        QList<qsizetype> children;
        QList<bool> dashed;
        QStringList labels;
        // The no-dial box goes first and so stands above the dialled menus. The three lists are
        // filled together and share their indexes.
        if (node.noDial) {
            children << placeNoDial(node, depth + 1);
            dashed << true;
            labels << QString();
        }
        for (const CallFlowNode& child : node.children) {
            children << place(child, depth + 1, false);
            dashed << false;
            labels << child.digit;
        }

        double boxTop = top;
        if (!children.isEmpty()) {
            const double first = m_layout.boxes.at(children.first()).rect.center().y();
            const double last = m_layout.boxes.at(children.last()).rect.center().y();
            // Centred between the first and last child: for a first root with two leaves 66 high,
            // their centres are 101 and 181, so this box starts at 141 - 33 = 108. The limit
            // matters when a box is taller than its only child, as centring would push it up into
            // the row above.
            boxTop = std::max(top, (first + last) / 2 - height / 2);
        }
        box.rect = QRectF(columnLeft(depth), boxTop, boxWidth, height);
        // Moves on for a leaf, but for a parent only when it reaches further down than its
        // subtree.
        m_nextTop = std::max(m_nextTop, box.rect.bottom() + rowGap);
        m_layout.boxes << box;
        const qsizetype index = m_layout.boxes.size() - 1;
        // Boxes are named by index because appending to the list can move them in memory, which
        // would break references kept from earlier.
        for (qsizetype i = 0; i < children.size(); ++i)
            addEdge(box.rect, m_layout.boxes.at(children.at(i)).rect, labels.at(i), dashed.at(i));
        return index;
    }

    qsizetype placeNoDial(const CallFlowNode& node, int depth)
    {
        CallFlowBox box;
        box.style = CallFlowBox::Style::NoDial;
        box.title = fitText(texts().noDial, textWidth, CallFlowLayout::titleFontPixels, 1).value(0);
        box.lines = contentLines(node.noDialOperation, node.noDialPrompt, false, texts());
        box.rect = QRectF(columnLeft(depth), m_nextTop, boxWidth, boxHeight(box.lines));
        m_nextTop = box.rect.bottom() + rowGap;
        m_layout.boxes << box;
        return m_layout.boxes.size() - 1;
    }

    void addEdge(const QRectF& parent, const QRectF& child, const QString& label, bool dashed)
    {
        const QPointF from(parent.right(), parent.center().y());
        const QPointF to(child.left(), child.center().y());
        const double bend = from.x() + columnGap / 2;
        CallFlowEdge edge;
        edge.points = {from, QPointF(bend, from.y()), QPointF(bend, to.y()), to};
        edge.label = label;
        // The label goes on the last stretch, which leads to this child alone, while siblings
        // share the first one. Between columns 0 and 1 the bend is at 306 and the label at 322.
        edge.labelCentre = QPointF(bend + (to.x() - bend) / 2, to.y());
        edge.dashed = dashed;
        m_layout.edges << edge;
    }

    const CallFlowTexts& m_texts;
    CallFlowLayout m_layout;
    double m_nextTop = 0;
};

} // namespace

double estimatedTextWidth(QStringView text, double fontPixels)
{
    double width = 0;
    for (const QChar c : text)
        width += isWide(c) ? fontPixels : fontPixels * 0.6;
    return width;
}

// Fills lines greedily and ends the last permitted one with an ellipsis when text is left over.
// White space is collapsed first, and blank text gives an empty list, which is why titles are
// taken with value(0).
QStringList fitText(const QString& text, double width, double fontPixels, int maxLines)
{
    QStringList lines;
    QString rest = text.simplified();
    while (!rest.isEmpty() && lines.size() < maxLines) {
        if (estimatedTextWidth(rest, fontPixels) <= width) {
            lines << rest;
            return lines;
        }
        qsizetype fits = 0;
        double used = 0;
        while (fits < rest.size()) {
            used += estimatedTextWidth(QStringView(rest).mid(fits, 1), fontPixels);
            if (used > width)
                break;
            ++fits;
        }
        if (lines.size() + 1 == maxLines) {
            // One character that would fit is given up for the ellipsis.
            qsizetype keep = std::max<qsizetype>(0, fits - 1);
            lines << rest.left(keep).trimmed() + u"\u2026"_s;
            return lines;
        }
        // The search starts at the first character that did not fit, so a word ending right before
        // it stays whole: with room for five, "hello world" breaks after "hello". Without a blank
        // the line is cut where the room ends, but takes at least one character, or the loop would
        // not end.
        const qsizetype blank = rest.lastIndexOf(u' ', fits);
        const qsizetype cut = blank > 0 ? blank : std::max<qsizetype>(1, fits);
        lines << rest.left(cut).trimmed();
        rest = rest.mid(cut).trimmed();
    }
    return lines;
}

CallFlowLayout layoutCallFlow(const CallFlow& flow, const CallFlowTexts& texts)
{
    return Layouter(texts).run(flow);
}

} // namespace ivr
