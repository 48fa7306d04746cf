/*
 * Carries out a Make from the plan to the closing box. runMenuMake builds a plan from the settings
 * and the shown values and passes it to runMake, which takes any plan together with its texts.
 * runMake goes through fixed stages: the plan's own problem, the question about foreign files, the
 * timed writing, then the summary. Each stage that fails or is declined ends it with an empty
 * result, so a caller that gets a report knows the set was written.
 */
#include "ui/makerunner.h"

#include "settings/error.h"
#include "ui/busypointer.h"
#include "ui/dialogs.h"
#include "voiceset/menumake.h"
#include "voiceset/outputfolderguard.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QProgressDialog>
#include <memory>
#include <optional>

using namespace Qt::Literals::StringLiterals;

namespace ivr {

namespace {

// Up to this many copies Make is over before a progress dialog would be read.
constexpr qsizetype fewCopies = 5;

// Null means that no dialog is wanted, and the writing callback tests for it. A plan of 5 copies
// gets none, one of 6 does. The threshold counts copies, while the range counts all entries of the
// plan.
std::unique_ptr<QProgressDialog> progressDialogFor(QWidget* window, const VoiceSetPlan& plan)
{
    if (plan.copyCount() <= fewCopies)
        return nullptr;
    auto dialog = std::make_unique<QProgressDialog>(window);
    dialog->setObjectName(u"makeProgress"_s);
    dialog->setWindowTitle(window->windowTitle());
    // Make cannot be interrupted halfway sensibly, and nothing else may be touched meanwhile.
    dialog->setCancelButton(nullptr);
    dialog->setWindowModality(Qt::ApplicationModal);
    // QProgressDialog otherwise waits some seconds before it shows itself.
    dialog->setMinimumDuration(0);
    // Without these two the dialog would reset and hide itself on reaching its maximum; it is to
    // stay until runMake destroys it.
    dialog->setAutoClose(false);
    dialog->setAutoReset(false);
    dialog->setRange(0, int(plan.entries.size()));
    return dialog;
}

// Asks before the foreign files of the plan go with the old set; nothing when the user says No.
std::optional<ForeignFiles> foreignFileAnswer(QWidget* window, const Installation& installation,
                                              const VoiceSetPlan& plan, const QString& title)
{
    // Refuse still lets Make go on; only the empty result after a No stops it.
    if (plan.foreignFiles.isEmpty())
        return ForeignFiles::Refuse;
    if (!Dialogs::current().question(
            window, foreignFilesQuestion(installation, plan.outputFolder, plan.foreignFiles),
            title))
        return std::nullopt;
    return ForeignFiles::Delete;
}

} // namespace

std::optional<MakeReport> runMake(QWidget* window, const Installation& installation,
                                  const VoiceSetPlan& plan, const MakeTexts& texts)
{
    const auto showError = [&](const QString& description) {
        Dialogs::current().message(window, description, texts.errorTitle, Dialogs::Icon::Critical);
    };
    if (const QString problem = plan.firstProblem(); !problem.isEmpty()) {
        showError(problem);
        return std::nullopt;
    }
    const std::optional<ForeignFiles> answer =
        foreignFileAnswer(window, installation, plan, texts.summaryTitle);
    if (!answer)
        return std::nullopt;

    // Timed from here: the time the user took over the question is no part of Make.
    QElapsedTimer timer;
    timer.start();
    BusyPointer busy;
    std::unique_ptr<QProgressDialog> progress = progressDialogFor(window, plan);
    try {
        // The callback holds a plain pointer, which stays valid because progress is reset only
        // after writeVoiceSet has returned or thrown.
        QProgressDialog* dialog = progress.get();
        const qint32 sizeTotal = writeVoiceSet(
            plan,
            [dialog, &plan](qsizetype index, qsizetype, const VoiceSetEntry& entry) {
                if (!dialog)
                    return;
                // The label is set first: setValue on a modal dialog also processes events, which
                // paints both while the writing keeps the event loop waiting.
                dialog->setLabelText(plan.outputFolder + u'/' + entry.fileName);
                dialog->setValue(int(index));
            },
            *answer);
        // Built before the summary box opens, so the time the box stays open is not counted.
        const MakeReport report{plan.entries.size(), sizeTotal, timer.elapsed(), plan.outputFolder};
        // The modal dialog and the wait pointer must be gone before a box asks for a click; the
        // error path does the same.
        progress.reset();
        busy.restore();
        Dialogs::current().message(window, texts.summary(sizeTotal), texts.summaryTitle,
                                   Dialogs::Icon::Information);
        return report;
    } catch (const Error& error) {
        progress.reset();
        busy.restore();
        showError(error.description());
    }
    return std::nullopt;
}

std::optional<MakeReport> runMenuMake(QWidget* window, const Settings& settings,
                                      const MenuMakeInputs& inputs, const QString& errorTitle)
{
    const Installation& installation = settings.installation();
    const auto summary = [&installation](qint32 sizeTotal) {
        return menuMakeSummary(installation, sizeTotal);
    };
    VoiceSetPlan plan;
    try {
        // Planning happens outside runMake, so its errors need their own box here.
        plan = BuildMenuPlan(settings, inputs);
    } catch (const Error& error) {
        Dialogs::current().message(window, error.description(), errorTitle,
                                   Dialogs::Icon::Critical);
        return std::nullopt;
    }
    return runMake(window, installation, plan,
                   {errorTitle, menuMakeSummaryTitle(installation), summary});
}

} // namespace ivr
