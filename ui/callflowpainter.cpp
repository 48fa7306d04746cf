/*
 * Draws a finished call flow layout with QPainter, so nothing here computes positions except the
 * text baselines inside a box. paintCallFlow does all the drawing; the image export and the
 * on-screen widget both go through it and differ only in the device they paint on. The helpers set
 * the pen, brush and font they need and leave them changed, and paintCallFlow restores the
 * caller's painter at the end.
 */
#include "ui/callflowpainter.h"

#include "editor/callflowsvg.h"

#include <QFont>
#include <QPainter>
#include <QPainterPath>
#include <QPolygonF>

using namespace Qt::Literals::StringLiterals;

namespace ivr {

namespace {

QColor colour(const char* name)
{
    return QColor(QLatin1StringView(name));
}

QFont pictureFont(double pixels, bool bold)
{
    QFont font;
    QStringList families;
    // The list is written in CSS style, while QFont wants bare names: 'Some Font', serif becomes
    // the two families Some Font and serif, tried in that order.
    for (QString family : callFlowFontFamilies().split(u','))
        families << family.remove(u'\'').trimmed();
    font.setFamilies(families);
    font.setPixelSize(qRound(pixels));
    font.setBold(bold);
    return font;
}

QPen edgePen(bool dashed, const char* name)
{
    QPen pen(colour(name), 1.4);
    // Qt measures dashes in pen widths, so dividing by the width of 1.4 gives 5 units of line and
    // 3 of gap.
    if (dashed)
        pen.setDashPattern({5 / 1.4, 3 / 1.4});
    return pen;
}

void paintBox(QPainter& painter, const CallFlowBox& box)
{
    const bool root = box.style == CallFlowBox::Style::Root;
    const bool noDial = box.style == CallFlowBox::Style::NoDial;
    painter.setBrush(colour(root     ? CallFlowColours::rootFill
                            : noDial ? CallFlowColours::noDialFill
                                     : CallFlowColours::menuFill));
    QPen border = edgePen(noDial, noDial ? CallFlowColours::noDialBorder : CallFlowColours::border);
    border.setWidthF(1.2);
    painter.setPen(border);
    painter.drawRoundedRect(box.rect, 6, 6);

    // Baselines as in the SVG text, so that both pictures put every word in the same place.
    const double left = box.rect.x() + 8;
    double baseline = box.rect.y() + 8 + CallFlowLayout::titleFontPixels;
    painter.setFont(pictureFont(CallFlowLayout::titleFontPixels, true));
    painter.setPen(colour(root ? CallFlowColours::rootText : CallFlowColours::text));
    painter.drawText(QPointF(left, baseline), box.title);
    baseline += 5;
    painter.setFont(pictureFont(CallFlowLayout::lineFontPixels, false));
    painter.setPen(colour(root ? CallFlowColours::rootText : CallFlowColours::secondaryText));
    for (const QString& line : box.lines) {
        baseline += 16;
        painter.drawText(QPointF(left, baseline - 3), line);
    }
}

void paintEdge(QPainter& painter, const CallFlowEdge& edge)
{
    painter.setPen(edgePen(edge.dashed, CallFlowColours::edge));
    painter.setBrush(Qt::NoBrush);
    painter.drawPolyline(QPolygonF(edge.points));
    if (edge.label.isEmpty())
        return;
    painter.setPen(Qt::NoPen);
    painter.setBrush(colour(CallFlowColours::badgeFill));
    painter.drawEllipse(edge.labelCentre, 10, 10);
    painter.setPen(colour(CallFlowColours::badgeText));
    painter.setFont(pictureFont(CallFlowLayout::lineFontPixels, true));
    // The square around the circle of radius 10, so that centring the text in it centres it in the
    // badge.
    const QRectF badge(edge.labelCentre - QPointF(10, 10), QSizeF(20, 20));
    painter.drawText(badge, Qt::AlignCenter, edge.label);
}

} // namespace

void paintCallFlow(QPainter& painter, const CallFlowLayout& layout)
{
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing);
    painter.fillRect(QRectF(QPointF(0, 0), layout.size), colour(CallFlowColours::background));
    painter.setFont(pictureFont(CallFlowLayout::headingFontPixels, true));
    painter.setPen(colour(CallFlowColours::heading));
    painter.drawText(layout.headingBaseline, layout.heading);
    // Edges go first so that boxes cover any part of a line that runs beneath them.
    for (const CallFlowEdge& edge : layout.edges)
        paintEdge(painter, edge);
    for (const CallFlowBox& box : layout.boxes)
        paintBox(painter, box);
    painter.restore();
}

QImage callFlowImage(const CallFlowLayout& layout, qreal scale)
{
    QImage image((layout.size * scale).toSize(), QImage::Format_ARGB32_Premultiplied);
    // With scale 2, a 300 x 200 layout gets 600 x 400 pixels, and this ratio lets the painter keep
    // using layout coordinates.
    image.setDevicePixelRatio(scale);
    // A new QImage holds uninitialised pixels, and rounding a fractional size up can leave an edge
    // that the painted background does not fully cover.
    image.fill(colour(CallFlowColours::background));
    QPainter painter(&image);
    paintCallFlow(painter, layout);
    return image;
}

CallFlowView::CallFlowView(CallFlowLayout layout, QWidget* parent)
    : QWidget(parent), m_layout(std::move(layout))
{
    // Needs m_layout already set, as sizeHint reads it; the fixed size makes a scroll area scroll
    // the picture instead of resizing it.
    setFixedSize(sizeHint());
}

QSize CallFlowView::sizeHint() const
{
    return m_layout.size.toSize();
}

void CallFlowView::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    paintCallFlow(painter, m_layout);
}

} // namespace ivr
