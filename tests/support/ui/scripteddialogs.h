#pragma once

#include "ui/dialogs.h"

#include <QDialog>
#include <QList>
#include <QString>
#include <deque>
#include <functional>
#include <optional>

namespace ivr::test {

// #include "support/ui/scripteddialogs.h"
//
// A stand-in for every modal box and picker of the windows. While it lives it is the seam in
// use (Dialogs::current()); its destructor puts the Qt dialogs back.
//
// It never blocks. Each call is recorded in shown() in call order, then answered from the
// queue of answers of its kind, first in, first out:
//
//     ScriptedDialogs dialogs;
//     dialogs.answerInput(u"New name"_s);                 // next input box: OK with this text
//     dialogs.answerInput(std::nullopt);                  // the one after: Cancel
//     dialogs.answerOpenFile(u"/tmp/a.mp3"_s);            // next open-file dialog
//     dialogs.answerPickFolder(u"/tmp/out"_s);            // next folder picker ("" = Cancel)
//     dialogs.answerQuestion(true);                       // next question box: Yes
//     dialogs.answerChoice(1);                            // next choice box: its second button
//     dialogs.answerDialog([](QDialog& d) {               // next dialog shown with exec():
//         d.findChild<QLineEdit*>(u"txtNewFile"_s)->setText(u"Sales"_s);
//         d.findChild<QPushButton*>(u"OKButton"_s)->click();
//     });
//     window.cmdRename->click();
//     QCOMPARE(dialogs.messages().size(), 1);
//     QCOMPARE(dialogs.messages().first().icon, Dialogs::Icon::Critical);
//
// A call with nothing queued for it is answered as a cancel (nothing, "", No, Rejected, or a
// choice's escape button) and
// marked unanswered, so a test can assert that every box the window showed was expected:
// QVERIFY(dialogs.unanswered().isEmpty()). Message boxes need no answer.
//
// A dialog handler works on the live dialog: it may fill in controls and click buttons; exec()
// returns the dialog's result() once the handler returns (Rejected unless it was accepted).
class ScriptedDialogs : public Dialogs
{
public:
    enum class Kind
    {
        Message,
        Question,
        Input,
        OpenFile,
        PickFolder,
        Dialog
    };

    struct Shown
    {
        Kind kind = Kind::Message;
        QString text;  // message or question text, input prompt; for a dialog its objectName
        QString title; // title of the box; for a dialog its window title at exec()
        Icon icon = Icon::None;
        QString defaultText; // input box default text
        QString startFolder; // pickers
        QString filter;      // open-file filter
        QStringList buttons; // question buttons, left to right
        int defaultButton = -1;
        int escapeButton = -1;
        bool answered = true;
    };

    using DialogHandler = std::function<void(QDialog&)>;

    ScriptedDialogs();
    ~ScriptedDialogs() override;
    ScriptedDialogs(const ScriptedDialogs&) = delete;
    ScriptedDialogs& operator=(const ScriptedDialogs&) = delete;

    void answerQuestion(bool yes);
    void answerInput(std::optional<QString> text);
    void answerOpenFile(std::optional<QString> path);
    void answerPickFolder(QString path);
    void answerDialog(DialogHandler handler);
    void answerChoice(int button);

    // Everything shown so far, in call order.
    const QList<Shown>& shown() const { return m_shown; }
    // Only the message boxes, in call order.
    QList<Shown> messages() const;
    // Only the questions, Yes/No and choices alike, in call order.
    QList<Shown> questions() const;
    // Calls that found no scripted answer.
    QList<Shown> unanswered() const;
    // Answers queued but not used yet.
    int pendingAnswers() const;
    void clearShown() { m_shown.clear(); }

    void message(QWidget* parent, const QString& text, const QString& title, Icon icon) override;
    bool question(QWidget* parent, const QString& text, const QString& title) override;
    int choose(QWidget* parent, const QString& text, const QString& title,
               const QStringList& buttons, int defaultButton, int escapeButton) override;
    std::optional<QString> inputText(QWidget* parent, const QString& prompt, const QString& title,
                                     const QString& defaultText) override;
    std::optional<QString> openFile(QWidget* parent, const QString& startFolder,
                                    const QString& filter) override;
    QString pickFolder(QWidget* parent, const QString& startFolder) override;
    int exec(QDialog* dialog) override;

private:
    QList<Shown> m_shown;
    std::deque<bool> m_questionAnswers;
    std::deque<std::optional<QString>> m_inputAnswers;
    std::deque<std::optional<QString>> m_openFileAnswers;
    std::deque<QString> m_pickFolderAnswers;
    std::deque<DialogHandler> m_dialogHandlers;
    std::deque<int> m_choiceAnswers;
};

} // namespace ivr::test
