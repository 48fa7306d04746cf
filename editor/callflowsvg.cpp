/*
 * Writes a laid-out call-flow picture as a standalone SVG document and supplies the captions and
 * font list it is drawn with. callFlowSvg writes the root element, background and heading, then
 * adds the elements that edgeElements and boxElements return as text. Positions and sizes come
 * from the layout, with only small fixed offsets inside a box or badge added here. No state is
 * kept between calls.
 */
#include "editor/callflowsvg.h"

#include "settings/language.h"

using namespace Qt::Literals::StringLiterals;

namespace ivr {

namespace {

// QString::number writes a decimal point whatever the user's locale, as SVG needs; 12.34 gives
// "12.3".
QString number(double value)
{
    return QString::number(value, 'f', 1);
}

QString colour(const char* value)
{
    return QLatin1StringView(value);
}

// Callers pass content unescaped, since it is escaped here. Without an anchor the text starts at
// baseline.x().
QString text(const QString& content, QPointF baseline, double fontPixels, const char* fill,
             bool bold = false, const QString& anchor = QString())
{
    QString element = u"<text x=\"%1\" y=\"%2\" font-size=\"%3\" fill=\"%4\""_s.arg(
        number(baseline.x()), number(baseline.y()), number(fontPixels), colour(fill));
    if (bold)
        element += u" font-weight=\"bold\""_s;
    if (!anchor.isEmpty())
        element += u" text-anchor=\"%1\""_s.arg(anchor);
    // The content is joined on after arg() has run, so a "%1" in a menu title stays as it is.
    return element + u'>' + content.toHtmlEscaped() + u"</text>\n"_s;
}

QString boxElements(const CallFlowBox& box)
{
    const bool root = box.style == CallFlowBox::Style::Root;
    const bool noDial = box.style == CallFlowBox::Style::NoDial;
    const char* fill = root     ? CallFlowColours::rootFill
                       : noDial ? CallFlowColours::noDialFill
                                : CallFlowColours::menuFill;
    const char* stroke = noDial ? CallFlowColours::noDialBorder : CallFlowColours::border;
    QString svg = u"<rect x=\"%1\" y=\"%2\" width=\"%3\" height=\"%4\" rx=\"6\" fill=\"%5\" "
                  u"stroke=\"%6\" stroke-width=\"1.2\"%7/>\n"_s.arg(
                      number(box.rect.x()), number(box.rect.y()), number(box.rect.width()),
                      number(box.rect.height()), colour(fill), colour(stroke),
                      noDial ? u" stroke-dasharray=\"5,3\""_s : QString());
    const double left = box.rect.x() + 8;
    double baseline = box.rect.y() + 8 + CallFlowLayout::titleFontPixels;
    svg += text(box.title, QPointF(left, baseline), CallFlowLayout::titleFontPixels,
                root ? CallFlowColours::rootText : CallFlowColours::text, true);
    // With the box's top at 100 the title's baseline is at 121, the first line's at 139 and the
    // second's at 155. The rectangle is not enlarged here, so the layout must have left room for
    // every line.
    baseline += 5;
    for (const QString& line : box.lines) {
        baseline += 16;
        svg += text(line, QPointF(left, baseline - 3), CallFlowLayout::lineFontPixels,
                    root ? CallFlowColours::rootText : CallFlowColours::secondaryText);
    }
    return svg;
}

QString edgeElements(const CallFlowEdge& edge)
{
    QStringList points;
    for (const QPointF& point : edge.points)
        points << number(point.x()) + u',' + number(point.y());
    QString svg =
        u"<polyline points=\"%1\" fill=\"none\" stroke=\"%2\" stroke-width=\"1.4\"%3/>\n"_s.arg(
            points.join(u' '), colour(CallFlowColours::edge),
            edge.dashed ? u" stroke-dasharray=\"5,3\""_s : QString());
    // A no-dial branch has an empty label and so gets no badge.
    if (!edge.label.isEmpty()) {
        svg += u"<circle cx=\"%1\" cy=\"%2\" r=\"10\" fill=\"%3\"/>\n"_s.arg(
            number(edge.labelCentre.x()), number(edge.labelCentre.y()),
            colour(CallFlowColours::badgeFill));
        // An SVG y is the text's baseline, so the digit is lowered by 4 to look centred in the
        // circle.
        svg += text(edge.label, edge.labelCentre + QPointF(0, 4), CallFlowLayout::lineFontPixels,
                    CallFlowColours::badgeText, true, u"middle"_s);
    }
    return svg;
}

} // namespace

QString callFlowFontFamilies()
{
    // Single quotes, because the list goes inside a double-quoted attribute.
    return u"'WenQuanYi Micro Hei', 'Noto Sans CJK SC', 'Microsoft YaHei', 'DejaVu Sans', "
           u"sans-serif"_s;
}

CallFlowTexts callFlowTexts(const Installation& installation, const QString& libraryName)
{
    const auto previewText = [&](int key) {
        return LoadText(installation, u"frmPreview", QString::number(key));
    };
    // The struct is filled by position: this order must follow the fields of CallFlowTexts.
    return {previewText(1039) + u' ' + libraryName, previewText(1033), previewText(1038),
            previewText(1042), previewText(1021)};
}

QByteArray callFlowSvg(const CallFlowLayout& layout)
{
    const QString width = number(layout.size.width());
    const QString height = number(layout.size.height());
    // %1 and %2 each stand twice, so the viewBox equals the size and one unit is one pixel.
    QString svg =
        u"<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
        u"<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"%1\" height=\"%2\" "
        u"viewBox=\"0 0 %1 %2\" font-family=\"%3\">\n"_s.arg(width, height, callFlowFontFamilies());
    svg += u"<title>%1</title>\n"_s.arg(layout.heading.toHtmlEscaped());
    svg += u"<rect width=\"100%\" height=\"100%\" fill=\"%1\"/>\n"_s.arg(
        colour(CallFlowColours::background));
    svg += text(layout.heading, layout.headingBaseline, CallFlowLayout::headingFontPixels,
                CallFlowColours::heading, true);
    // SVG paints in document order: edges go first so that boxes cover them where they meet.
    for (const CallFlowEdge& edge : layout.edges)
        svg += edgeElements(edge);
    for (const CallFlowBox& box : layout.boxes)
        svg += boxElements(box);
    return (svg + u"</svg>\n"_s).toUtf8();
}

} // namespace ivr
