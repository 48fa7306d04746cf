/*
 * Plans and writes the voice file set of the menu tree in one go, with BuildMenuPlan and
 * writeVoiceSet inside a single try block. An Error from either step therefore ends in the same
 * critical box. The wait pointer spans both steps, and the progress dialog joins once the plan
 * tells how many copies there are.
 */
#include "ui/menumakerunner.h"

#include "settings/error.h"
#include "ui/dialogs.h"
#include "voiceset/menumake.h"

#include <QApplication>
#include <QProgressDialog>
#include <memory>

using namespace Qt::Literals::StringLiterals;

namespace ivr {

namespace {

// Up to this many copies Make is over before a progress dialog would be read.
constexpr qsizetype fewCopies = 5;

// Restores the normal pointer however Make ends, before any box is shown.
class BusyPointer
{
public:
    // Qt keeps override cursors on a stack, so each push here needs exactly one pop. Copying is
    // deleted because a copy would pop a second time.
    BusyPointer() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~BusyPointer() { restore(); }
    BusyPointer(const BusyPointer&) = delete;
    BusyPointer& operator=(const BusyPointer&) = delete;
    // May be called more than once: the first call pops the cursor and clears m_active, so the
    // destructor that follows an explicit call does nothing.
    void restore()
    {
        if (m_active)
            QApplication::restoreOverrideCursor();
        m_active = false;
    }

private:
    bool m_active = true;
};

std::unique_ptr<QProgressDialog> progressDialogFor(QWidget* window, const VoiceSetPlan& plan)
{
    // Null for 5 copies or fewer; the callback then skips its updates.
    if (plan.copyCount() <= fewCopies)
        return nullptr;
    auto dialog = std::make_unique<QProgressDialog>(window);
    dialog->setObjectName(u"makeProgress"_s);
    dialog->setWindowTitle(window->windowTitle());
    // Make cannot be interrupted halfway sensibly, and nothing else may be touched meanwhile.
    dialog->setCancelButton(nullptr);
    dialog->setWindowModality(Qt::ApplicationModal);
    dialog->setMinimumDuration(0);
    dialog->setAutoClose(false);
    dialog->setAutoReset(false);
    dialog->setRange(0, int(plan.entries.size()));
    return dialog;
}

} // namespace

void runMenuMake(QWidget* window, const Settings& settings, const MenuMakeInputs& inputs,
                 const QString& errorTitle)
{
    BusyPointer busy;
    // Declared outside the try block so that the catch branch can close the dialog before its box
    // opens.
    std::unique_ptr<QProgressDialog> progress;
    try {
        const VoiceSetPlan plan = BuildMenuPlan(settings, inputs);
        progress = progressDialogFor(window, plan);
        QProgressDialog* dialog = progress.get();
        const qint32 sizeTotal = writeVoiceSet(
            plan, [dialog, &plan](qsizetype index, qsizetype, const VoiceSetEntry& entry) {
                if (!dialog)
                    return;
                dialog->setLabelText(plan.outputFolder + u'/' + entry.fileName);
                // On a modal dialog setValue also processes events, so the new label and bar get
                // painted during the writing.
                dialog->setValue(int(index));
            });
        progress.reset();
        busy.restore();
        Dialogs::current().message(window, menuMakeSummary(settings.installation(), sizeTotal),
                                   menuMakeSummaryTitle(settings.installation()),
                                   Dialogs::Icon::Information);
    } catch (const Error& error) {
        progress.reset();
        busy.restore();
        Dialogs::current().message(window, error.description(), errorTitle,
                                   Dialogs::Icon::Critical);
    }
}

} // namespace ivr
