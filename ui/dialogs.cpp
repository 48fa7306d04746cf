#include "ui/dialogs.h"

#include <QDialog>
#include <QFileDialog>
#include <QInputDialog>
#include <QMessageBox>
#include <QPushButton>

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

class QtDialogs final : public Dialogs
{
public:
    void message(QWidget* parent, const QString& text, const QString& title, Icon icon) override
    {
        QMessageBox box(messageBoxIcon(icon), title, text, QMessageBox::Ok, parent);
        box.exec();
    }

    bool question(QWidget* parent, const QString& text, const QString& title) override
    {
        QMessageBox box(QMessageBox::Question, title, text, QMessageBox::Yes | QMessageBox::No,
                        parent);
        box.setDefaultButton(QMessageBox::No);
        box.setEscapeButton(QMessageBox::No);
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
        box.exec();
        const int pressed = int(pushButtons.indexOf(box.clickedButton()));
        return pressed >= 0 ? pressed : escapeButton;
    }

    std::optional<QString> inputText(QWidget* parent, const QString& prompt, const QString& title,
                                     const QString& defaultText) override
    {
        bool accepted = false;
        const QString text =
            QInputDialog::getText(parent, title, prompt, QLineEdit::Normal, defaultText, &accepted);
        if (!accepted)
            return std::nullopt;
        return text;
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
