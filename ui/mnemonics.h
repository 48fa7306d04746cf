#pragma once

#include <QSet>
#include <QString>

class QWidget;

namespace ivr {

// The letter a caption already underlines ("&Save" gives 'S'), upper case; a null QChar when it
// has none ("&&" is a plain ampersand).
QChar mnemonicOf(const QString& caption);

// The caption with an ampersand before its first letter or digit whose upper case is not in
// `taken`, and that letter added to `taken`. A caption that underlines a letter already, or has no
// Latin letter or digit free (Chinese captions), is returned as it is: their visible text is the
// program's own and keyboard users reach those buttons with Tab.
QString withMnemonic(const QString& caption, QSet<QChar>& taken);

// The caption as a box's title reads it: without the ampersand that marks its mnemonic ("&&" gives
// one ampersand).
QString withoutMnemonic(const QString& caption);

// Gives each push button of the window that has none a mnemonic, keeping the ones already there.
// Buttons of windows hosted inside this one are included, since their mnemonics work in the same
// window.
void assignButtonMnemonics(QWidget* window);

} // namespace ivr
