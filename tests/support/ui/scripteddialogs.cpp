/*
 * Replaces the program's dialogs with scripted answers. Tests queue answers in advance; each call
 * that needs one takes the oldest of its own kind and records what would have been shown, so order
 * matters only within a kind. A call that finds its queue empty does not block: it gets a cancel
 * and is recorded as unanswered. A test can end by checking that unanswered() is empty and
 * pendingAnswers() is 0.
 */
#include "support/ui/scripteddialogs.h"

#include <QDialog>

namespace ivr::test {

ScriptedDialogs::ScriptedDialogs()
{
    Dialogs::install(this);
}

ScriptedDialogs::~ScriptedDialogs()
{
    // This passes nullptr and not a previously installed object, so of two overlapping instances
    // the first is not put back when the second goes.
    Dialogs::install(nullptr);
}

void ScriptedDialogs::answerQuestion(bool yes)
{
    m_questionAnswers.push_back(yes);
}

void ScriptedDialogs::answerInput(std::optional<QString> text)
{
    // A queued std::nullopt is a deliberate cancel and counts as answered, unlike a call that
    // finds the queue empty.
    m_inputAnswers.push_back(std::move(text));
}

void ScriptedDialogs::answerOpenFile(std::optional<QString> path)
{
    m_openFileAnswers.push_back(std::move(path));
}

void ScriptedDialogs::answerPickFolder(QString path)
{
    m_pickFolderAnswers.push_back(std::move(path));
}

void ScriptedDialogs::answerDialog(DialogHandler handler)
{
    m_dialogHandlers.push_back(std::move(handler));
}

void ScriptedDialogs::answerChoice(int button)
{
    m_choiceAnswers.push_back(button);
}

namespace {

QList<ScriptedDialogs::Shown> shownOfKind(const QList<ScriptedDialogs::Shown>& shown,
                                          ScriptedDialogs::Kind kind)
{
    QList<ScriptedDialogs::Shown> result;
    for (const ScriptedDialogs::Shown& entry : shown) {
        if (entry.kind == kind)
            result.append(entry);
    }
    return result;
}

} // namespace

QList<ScriptedDialogs::Shown> ScriptedDialogs::messages() const
{
    return shownOfKind(m_shown, Kind::Message);
}

QList<ScriptedDialogs::Shown> ScriptedDialogs::questions() const
{
    // choose() records its entries as Kind::Question too, so they appear here among the yes/no
    // questions.
    return shownOfKind(m_shown, Kind::Question);
}

QList<ScriptedDialogs::Shown> ScriptedDialogs::unanswered() const
{
    QList<Shown> result;
    for (const Shown& entry : m_shown) {
        if (!entry.answered)
            result.append(entry);
    }
    return result;
}

int ScriptedDialogs::pendingAnswers() const
{
    // Two answerQuestion() calls followed by one question() leave 1, which shows that an expected
    // question never came.
    return int(m_questionAnswers.size() + m_inputAnswers.size() + m_openFileAnswers.size() +
               m_pickFolderAnswers.size() + m_dialogHandlers.size() + m_choiceAnswers.size());
}

void ScriptedDialogs::message(QWidget*, const QString& text, const QString& title, Icon icon)
{
    Shown entry;
    entry.kind = Kind::Message;
    entry.text = text;
    entry.title = title;
    entry.icon = icon;
    m_shown.append(entry);
}

namespace {

// Takes the next queued answer; a default-made answer (a cancel) when none is queued.
template <typename Answer> Answer takeAnswer(std::deque<Answer>& queue, bool& answered)
{
    answered = !queue.empty();
    // The braces matter: they make an unanswered bool false, not indeterminate. The other types
    // become std::nullopt, an empty string or an empty handler.
    Answer answer{};
    if (answered) {
        answer = queue.front();
        queue.pop_front();
    }
    return answer;
}

} // namespace

bool ScriptedDialogs::question(QWidget*, const QString& text, const QString& title)
{
    Shown entry;
    entry.kind = Kind::Question;
    entry.text = text;
    entry.title = title;
    const bool answer = takeAnswer(m_questionAnswers, entry.answered);
    // Appending copies the entry, so it must wait until takeAnswer has set the answered flag.
    m_shown.append(entry);
    return answer;
}

std::optional<QString> ScriptedDialogs::inputText(QWidget*, const QString& prompt,
                                                  const QString& title, const QString& defaultText)
{
    Shown entry;
    entry.kind = Kind::Input;
    entry.text = prompt;
    entry.title = title;
    // The default text is recorded but never returned: an unanswered input is a cancel, not an
    // accepted default.
    entry.defaultText = defaultText;
    const std::optional<QString> answer = takeAnswer(m_inputAnswers, entry.answered);
    m_shown.append(entry);
    return answer;
}

std::optional<QString> ScriptedDialogs::openFile(QWidget*, const QString& startFolder,
                                                 const QString& filter)
{
    Shown entry;
    entry.kind = Kind::OpenFile;
    entry.startFolder = startFolder;
    entry.filter = filter;
    const std::optional<QString> answer = takeAnswer(m_openFileAnswers, entry.answered);
    m_shown.append(entry);
    return answer;
}

QString ScriptedDialogs::pickFolder(QWidget*, const QString& startFolder)
{
    Shown entry;
    entry.kind = Kind::PickFolder;
    entry.startFolder = startFolder;
    QString answer = takeAnswer(m_pickFolderAnswers, entry.answered);
    m_shown.append(entry);
    return answer;
}

int ScriptedDialogs::choose(QWidget*, const QString& text, const QString& title,
                            const QStringList& buttons, int defaultButton, int escapeButton)
{
    Shown entry;
    entry.kind = Kind::Question;
    entry.text = text;
    entry.title = title;
    entry.buttons = buttons;
    entry.defaultButton = defaultButton;
    entry.escapeButton = escapeButton;
    entry.answered = !m_choiceAnswers.empty();
    // takeAnswer would give 0 on an empty queue, which could be a real button. Here the escape
    // button is the cancel: with escapeButton 2 and nothing queued the result is 2.
    int answer = escapeButton;
    if (entry.answered) {
        answer = m_choiceAnswers.front();
        m_choiceAnswers.pop_front();
    }
    m_shown.append(entry);
    return answer;
}

int ScriptedDialogs::exec(QDialog* dialog)
{
    Shown entry;
    entry.kind = Kind::Dialog;
    entry.text = dialog->objectName();
    entry.title = dialog->windowTitle();
    DialogHandler handler = takeAnswer(m_dialogHandlers, entry.answered);
    // The handler is already off its queue and the entry recorded before it runs, so a dialog
    // opened from inside it takes the next handler and is listed after this one.
    m_shown.append(entry);
    // A handler that neither accepts nor rejects the dialog, or no handler at all, thus counts as
    // a cancel; accept() in the handler changes the result returned below.
    dialog->setResult(QDialog::Rejected);
    if (handler)
        handler(*dialog);
    return dialog->result();
}

} // namespace ivr::test
