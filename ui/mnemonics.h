#pragma once

#include <QSet>
#include <QString>

class QWidget;

namespace ivr {

// The letter a caption already underlines ("&Save" gives 'S'), upper case; a null QChar when it
// has none ("&&" is a plain ampersand).
QChar mnemonicOf(const QString& caption);

// The caption with an ampersand before its first letter or digit whose upper case is not in
// `taken`, and that letter added to `taken`. A caption of words without any Latin letter or digit
// (a Chinese one) gets the first free one as a suffix, "保存(&A)", before a closing ellipsis
// or colon. A caption that underlines a letter already, or holds no letter at all ("..."), is
// returned as it is.
QString withMnemonic(const QString& caption, QSet<QChar>& taken);

// The caption as a box's title reads it: without the ampersand that marks its mnemonic ("&&" gives
// one ampersand), and without a suffix that only carries one ("保存(&S)" gives "保存").
QString withoutMnemonic(const QString& caption);

// Gives each push button of the window that has none a mnemonic, keeping the ones already there.
// Buttons of windows hosted inside this one are included, since their mnemonics work in the same
// window.
void assignButtonMnemonics(QWidget* window);

} // namespace ivr
