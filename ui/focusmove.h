#pragma once

#include <QFocusEvent>

namespace ivr {

// Whether a focus-out event means the user moved on within the window (Tab, a click elsewhere),
// not that a box or another window opened over it: a typed value is stored only on the first.
inline bool isFocusMovedWithinWindow(const QEvent* event)
{
    const auto reason = static_cast<const QFocusEvent*>(event)->reason();
    return reason != Qt::ActiveWindowFocusReason && reason != Qt::PopupFocusReason;
}

} // namespace ivr
