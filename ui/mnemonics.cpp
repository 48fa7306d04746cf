#include "ui/mnemonics.h"

#include "ui/editorwindow.h"

#include <QPushButton>
#include <QRegularExpression>
#include <QWidget>
#include <algorithm>

using namespace Qt::Literals::StringLiterals;

namespace ivr {

namespace {

bool canUnderline(QChar c)
{
    return c.unicode() < 0x80 && c.isLetterOrNumber();
}

// "保存(&S)": the way captions in scripts without Latin letters carry one.
const QRegularExpression suffixMnemonic(u"\\(&([A-Za-z0-9])\\)"_s);

// Where a suffix goes: before a closing ellipsis or colon, as in "历史记录(&H)...".
qsizetype suffixPosition(const QString& caption)
{
    qsizetype end = caption.size();
    while (end > 0 && (caption[end - 1] == u'.' || caption[end - 1] == u'\u2026' ||
                       caption[end - 1] == u':' || caption[end - 1] == u'\uFF1A'))
        --end;
    return end;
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
    // A suffix is there only to carry the letter; a title reads without it.
    if (const QRegularExpressionMatch match = suffixMnemonic.match(caption); match.hasMatch())
        return QString(caption).remove(match.capturedStart(), match.capturedLength());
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
    // Nothing Latin to underline in a caption of words (a Chinese one): the letter goes after
    // it. Signs alone ("..." beside a folder box) say what they do without one.
    if (std::any_of(caption.cbegin(), caption.cend(), canUnderline) ||
        std::none_of(caption.cbegin(), caption.cend(), [](QChar c) { return c.isLetter(); }))
        return caption;
    for (const QChar letter : u"ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789"_s) {
        if (taken.contains(letter))
            continue;
        taken.insert(letter);
        QString result = caption;
        result.insert(suffixPosition(caption), u"(&"_s + letter + u')');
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
