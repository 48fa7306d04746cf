#include "ui/mnemonics.h"

#include "ui/editorwindow.h"

#include <QPushButton>
#include <QWidget>

namespace ivr {

namespace {

bool canUnderline(QChar c)
{
    return c.unicode() < 0x80 && c.isLetterOrNumber();
}

// An editor that was closed stays a child until it is deleted; its letters are free again.
bool inClosedEditor(const QWidget* button, const QWidget* window)
{
    for (const QWidget* w = button; w && w != window; w = w->parentWidget()) {
        if (qobject_cast<const EditorWindow*>(w) && w->isHidden())
            return true;
    }
    return false;
}

} // namespace

QChar mnemonicOf(const QString& caption)
{
    for (qsizetype i = 0; i + 1 < caption.size(); ++i) {
        if (caption[i] != u'&')
            continue;
        if (caption[i + 1] == u'&') {
            ++i;
            continue;
        }
        return caption[i + 1].toUpper();
    }
    return {};
}

QString withoutMnemonic(const QString& caption)
{
    QString plain;
    plain.reserve(caption.size());
    for (qsizetype i = 0; i < caption.size(); ++i) {
        if (caption[i] == u'&' && i + 1 < caption.size())
            ++i;
        plain += caption[i];
    }
    return plain;
}

QString withMnemonic(const QString& caption, QSet<QChar>& taken)
{
    if (!mnemonicOf(caption).isNull())
        return caption;
    for (qsizetype i = 0; i < caption.size(); ++i) {
        const QChar c = caption[i];
        if (!canUnderline(c) || taken.contains(c.toUpper()))
            continue;
        taken.insert(c.toUpper());
        QString result = caption;
        result.insert(i, u'&');
        return result;
    }
    return caption;
}

void assignButtonMnemonics(QWidget* window)
{
    QList<QPushButton*> buttons = window->findChildren<QPushButton*>();
    buttons.removeIf(
        [window](const QPushButton* button) { return inClosedEditor(button, window); });
    QSet<QChar> taken;
    for (const QPushButton* button : buttons) {
        if (const QChar letter = mnemonicOf(button->text()); !letter.isNull())
            taken.insert(letter);
    }
    for (QPushButton* button : buttons)
        button->setText(withMnemonic(button->text(), taken));
}

} // namespace ivr
