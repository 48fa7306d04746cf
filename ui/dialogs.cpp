#include "ui/dialogs.h"

#include <QApplication>
#include <QDialog>
#include <QFileDialog>
#include <QGridLayout>
#include <QInputDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QStyle>

namespace ivr {

namespace {

QMessageBox::Icon messageBoxIcon(Dialogs::Icon icon)
{
    switch (icon) {
    case Dialogs::Icon::Information:
        return QMessageBox::Information;
    case Dialogs::Icon::Critical:
        return QMessageBox::Critical;
    case Dialogs::Icon::None:
        break;
    }
    return QMessageBox::NoIcon;
}

// How wide a box must be for the window manager to show its whole title: the text in the title
// bar's font, and room for the frame's buttons on either side.
int widthForTitle(const QString& title)
{
    // Window managers draw titles in bold, often larger than the application's text.
    QFont font = QApplication::font();
    font.setBold(true);
    const int text = QFontMetrics(font).horizontalAdvance(title) * 5 / 4;
    const int buttons = 6 * QApplication::style()->pixelMetric(QStyle::PM_TitleBarHeight);
    return text + buttons;
}

// A message box lays itself out from its text; a spacer across its grid keeps it as wide as
// its title needs.
void fitTitle(QMessageBox& box, const QString& title)
{
    if (auto* grid = qobject_cast<QGridLayout*>(box.layout()))
        grid->addItem(new QSpacerItem(widthForTitle(title), 0, QSizePolicy::Minimum,
                                      QSizePolicy::Fixed),
                      grid->rowCount(), 0, 1, grid->columnCount());
}

class QtDialogs final : public Dialogs
{
public:
    void message(QWidget* parent, const QString& text, const QString& title, Icon icon) override
    {
        QMessageBox box(messageBoxIcon(icon), title, text, QMessageBox::Ok, parent);
        fitTitle(box, title);
        box.exec();
    }

    bool question(QWidget* parent, const QString& text, const QString& title) override
    {
        QMessageBox box(QMessageBox::Question, title, text, QMessageBox::Yes | QMessageBox::No,
                        parent);
        box.setDefaultButton(QMessageBox::No);
        box.setEscapeButton(QMessageBox::No);
        fitTitle(box, title);
        return box.exec() == QMessageBox::Yes;
    }

    int choose(QWidget* parent, const QString& text, const QString& title,
               const QStringList& buttons, int defaultButton, int escapeButton) override
    {
        QMessageBox box(QMessageBox::Question, title, text, QMessageBox::NoButton, parent);
        QList<QPushButton*> pushButtons;
        for (const QString& caption : buttons)
            pushButtons << box.addButton(caption, QMessageBox::ActionRole);
        if (defaultButton >= 0 && defaultButton < pushButtons.size())
            box.setDefaultButton(pushButtons[defaultButton]);
        if (escapeButton >= 0 && escapeButton < pushButtons.size())
            box.setEscapeButton(pushButtons[escapeButton]);
        fitTitle(box, title);
        box.exec();
        const int pressed = int(pushButtons.indexOf(box.clickedButton()));
        return pressed >= 0 ? pressed : escapeButton;
    }

    std::optional<QString> inputText(QWidget* parent, const QString& prompt, const QString& title,
                                     const QString& defaultText) override
    {
        QInputDialog dialog(parent);
        dialog.setWindowTitle(title);
        dialog.setLabelText(prompt);
        dialog.setTextValue(defaultText);
        // The dialog keeps the size its layout asks for: its text box asks for the title's.
        if (auto* box = dialog.findChild<QLineEdit*>())
            box->setMinimumWidth(widthForTitle(title) - 40);
        if (dialog.exec() != QDialog::Accepted)
            return std::nullopt;
        return dialog.textValue();
    }

    std::optional<QString> openFile(QWidget* parent, const QString& startFolder,
                                    const QString& filter) override
    {
        const QString path = QFileDialog::getOpenFileName(parent, QString(), startFolder, filter);
        if (path.isEmpty())
            return std::nullopt;
        return path;
    }

    QString pickFolder(QWidget* parent, const QString& startFolder) override
    {
        return QFileDialog::getExistingDirectory(parent, QString(), startFolder);
    }

    int exec(QDialog* dialog) override
    {
        dialog->setWindowModality(Qt::WindowModal);
        return dialog->exec();
    }
};

Dialogs* installedDialogs = nullptr;

} // namespace

Dialogs& Dialogs::current()
{
    static QtDialogs qtDialogs;
    return installedDialogs ? *installedDialogs : qtDialogs;
}

void Dialogs::install(Dialogs* dialogs)
{
    installedDialogs = dialogs;
}

} // namespace ivr
