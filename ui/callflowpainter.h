#pragma once

#include "editor/callflowlayout.h"

#include <QImage>
#include <QWidget>

class QPainter;

namespace ivr {

// Draws a laid-out call flow with Qt's painter: the same boxes, lines and words as its SVG text.
void paintCallFlow(QPainter& painter, const CallFlowLayout& layout);

// The picture as an image, scale times the layout's pixel size (2 gives a sharp print).
QImage callFlowImage(const CallFlowLayout& layout, qreal scale = 1);

// The picture on screen, at its natural size, for a scroll area.
class CallFlowView : public QWidget
{
    Q_OBJECT
public:
    explicit CallFlowView(CallFlowLayout layout, QWidget* parent = nullptr);
    QSize sizeHint() const override;
    const CallFlowLayout& layout() const { return m_layout; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    CallFlowLayout m_layout;
};

} // namespace ivr
