#pragma once

#include "settings/installation.h"

class QWidget;

namespace ivr {

// Replaces the caption of a window and of each of its captioned controls (labels, buttons,
// check boxes, option buttons, group boxes, menu actions), in creation order, by the language
// text of the window's section (its objectName) whose key is the caption's first four
// characters. The window caption is always looked up; a control caption only when it begins
// with a non-zero number. A key missing from the language file empties the caption.
// Windows hosted inside this one (editors, dialogs) are left to localise themselves.
void LocalizeForm(const Installation& installation, QWidget* window);

} // namespace ivr
