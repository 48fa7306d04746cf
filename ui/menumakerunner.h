#pragma once

#include "voiceset/menuplan.h"

#include <QString>

class QWidget;

namespace ivr {

// Make of the menu-tree editor, pressed on window: a busy pointer while it runs and, when it
// copies more than a few files, a progress dialog naming the file being written; nothing else
// takes input until it ends. Then the summary box, or on the first error a critical box with its
// description titled errorTitle; what was written stays.
void runMenuMake(QWidget* window, const Settings& settings, const MenuMakeInputs& inputs,
                 const QString& errorTitle);

} // namespace ivr
