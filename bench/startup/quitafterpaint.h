#pragma once

#include <functional>

class QWidget;

// Ends the program as soon as the first widget that `counts` has been painted, so that timing the
// whole process from outside measures start to that paint (plus a shutdown both sides of a
// comparison share). Install it from a start-up function, before any window is shown.
void quitAfterFirstPaint(std::function<bool(const QWidget*)> counts);
