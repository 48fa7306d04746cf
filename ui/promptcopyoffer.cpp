/*
 * Finds the name under which a picked file can be copied, asking the user only if its own name is
 * refused. It copies nothing itself.
 */
#include "ui/promptcopyoffer.h"

#include "editor/promptfiles.h"
#include "editor/valuerefusal.h"
#include "settings/language.h"
#include "ui/dialogs.h"

using namespace Qt::Literals::StringLiterals;

namespace ivr {

std::optional<QString> promptNameForCopy(QWidget* parent, const Installation& installation,
                                         const QString& pickedPath, const QString& folder,
                                         CodePage codePage)
{
    const QString name = fileNameOf(pickedPath);
    if (!valueRefusal(QString(), name, codePage))
        return name;
    const QString prompt = LoadText(installation, u"public", u"3004").arg(name);
    const QString title = LoadText(installation, u"public", u"3005");
    QString offered = proposedPromptName(name, folder, codePage);
    // Repeats until the name passes the check or the user cancels; a blank answer counts as
    // cancelling.
    for (;;) {
        const std::optional<QString> answer =
            Dialogs::current().inputText(parent, prompt, title, offered);
        if (!answer || answer->trimmed().isEmpty())
            return std::nullopt;
        // The check sees the name in the exact form that is returned.
        const QString chosen = withMp3Extension(answer->trimmed());
        const QString problem = promptCopyNameProblem(installation, chosen, folder, codePage);
        if (problem.isEmpty())
            return chosen;
        Dialogs::current().message(parent, problem, QString(), Dialogs::Icon::Critical);
        // Offers the rejected text again as typed, so the user can correct it.
        offered = *answer;
    }
}

} // namespace ivr
