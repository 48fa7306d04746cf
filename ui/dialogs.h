#pragma once

#include <QString>
#include <QStringList>
#include <optional>

class QDialog;
class QWidget;

namespace ivr {

// Every modal box and picker the windows show goes through this seam, so that tests can
// answer them. The application uses the Qt implementation; tests install a scripted one.
class Dialogs
{
public:
    enum class Icon
    {
        None,
        Information,
        Critical
    };

    virtual ~Dialogs() = default;

    // A message box with one OK button.
    virtual void message(QWidget* parent, const QString& text, const QString& title, Icon icon) = 0;
    // A question box with Yes and No, No being the default and the answer to Escape; true for Yes.
    virtual bool question(QWidget* parent, const QString& text, const QString& title) = 0;
    // A question answered by one of the buttons, captioned from left to right as given; the
    // index of the button pressed. Enter presses defaultButton; Esc and the close box press
    // escapeButton.
    virtual int choose(QWidget* parent, const QString& text, const QString& title,
                       const QStringList& buttons, int defaultButton, int escapeButton) = 0;
    // An input box; nothing when cancelled.
    virtual std::optional<QString> inputText(QWidget* parent, const QString& prompt,
                                             const QString& title, const QString& defaultText) = 0;
    // An open-file dialog; the chosen full path, or nothing when cancelled.
    virtual std::optional<QString> openFile(QWidget* parent, const QString& startFolder,
                                            const QString& filter) = 0;
    // A folder picker; the chosen full path, or "" when cancelled.
    virtual QString pickFolder(QWidget* parent, const QString& startFolder) = 0;
    // Shows a window-modal dialog and returns its exec() result.
    virtual int exec(QDialog* dialog) = 0;

    // The seam in use; the Qt dialogs unless a test installed its own.
    static Dialogs& current();
    static void install(Dialogs* dialogs); // nullptr restores the Qt dialogs
};

} // namespace ivr
