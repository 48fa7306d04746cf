#pragma once

#include "editor/callflow.h"

#include <QList>
#include <QPointF>
#include <QRectF>
#include <QSizeF>
#include <QString>
#include <QStringList>

namespace ivr {

// The words a call-flow picture needs, in the user's language.
struct CallFlowTexts
{
    QString heading;       // the picture's title line
    QString noDial;        // title of a no-dial box: what happens when the caller dials nothing
    QString noOperation;   // shown when a menu has no operation chosen
    QString noPrompt;      // shown when a menu plays no prompt of its own
    QString builtInPrompt; // shown when a menu plays the exchange's built-in prompt
};

// Where everything of a call-flow picture goes, in pixels, so that the SVG text and the painted
// picture are the same drawing.
struct CallFlowBox
{
    enum class Style
    {
        Root,
        Menu,
        NoDial
    };
    Style style = Style::Menu;
    QRectF rect;
    QString title;
    QStringList lines; // already fitted to the box's width
};

struct CallFlowEdge
{
    QList<QPointF> points; // a polyline from the parent's right edge to the child's left edge
    QString label;         // the digit dialled; "" for a no-dial branch
    QPointF labelCentre;
    bool dashed = false;
};

struct CallFlowLayout
{
    QSizeF size;
    QString heading;
    QPointF headingBaseline;
    QList<CallFlowBox> boxes;
    QList<CallFlowEdge> edges;

    static constexpr double titleFontPixels = 13;
    static constexpr double lineFontPixels = 12;
    static constexpr double headingFontPixels = 18;
};

// Roots one below the other, each menu's children in a column to its right, a no-dial branch
// first among them with a dashed line.
CallFlowLayout layoutCallFlow(const CallFlow& flow, const CallFlowTexts& texts);

// An estimate of the width of a text in a sans-serif font of this pixel size: wide (CJK)
// characters count a full em, others a little over half. The core has no font metrics.
double estimatedTextWidth(QStringView text, double fontPixels);

// The text in at most maxLines lines of at most width pixels, broken at blanks where possible;
// the last line ends in an ellipsis when the text does not fit.
QStringList fitText(const QString& text, double width, double fontPixels, int maxLines);

} // namespace ivr
