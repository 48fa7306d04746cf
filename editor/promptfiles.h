#pragma once

#include "editor/valuerefusal.h"

#include <QString>
#include <optional>

namespace ivr {

// The file of sourceFolder that a prompt name stands for, as the folder lists it, or "" when
// there is none. Letter case is ignored (a file of exactly that name wins over others that
// differ only in case), ".mp3" is added unless the name contains it in any case, and wildcard
// characters are plain characters. A name that is not a plain file name (a path separator,
// "..") finds nothing, so that no file outside the folder is ever used.
QString PromptFileExists(const QString& sourceFolder, const QString& name);

// What leaving a prompt box (or closing the editor, for the base box) does with its text.
struct PromptStoreDecision
{
    enum class Outcome
    {
        Unchanged, // nothing to store
        NotFound,  // the box shows the stored name again, message 2005 names the file; nothing is
                   // stored
        Store      // the box shows value, which is stored and becomes the last stored name
    };
    Outcome outcome = Outcome::Unchanged;
    QString value;
};

// Whether a prompt box shows a name that storing it would change: the box is not stored yet.
bool isPromptBoxPending(const QString& boxText, const QString& lastStored);

// boxText is the box's text as shown; lastStored the name last stored from that box.
PromptStoreDecision decidePromptStore(const QString& boxText, const QString& lastStored,
                                      const QString& sourceFolder);

// The name with ".mp3" appended unless it holds ".mp3" in any letter case, as the lookup reads
// a typed name.
QString withMp3Extension(const QString& name);

// A name for a copy of the file called fileName that a settings file in codePage can hold and
// that no file of folder has yet: each character the code page lacks becomes its plain form
// (accents dropped, full-width letters narrowed) or, without one, part of a "_" run; a name left
// without letters or digits becomes "prompt"; a taken name gets " 2", " 3" and so on before its
// extension.
QString proposedPromptName(const QString& fileName, const QString& folder, CodePage codePage);

// A name for a prompt spoken from text, as proposedPromptName makes one: the text's first words
// (signs become blanks, at most 40 characters, cut between words) with ".mp3"; "" for a text
// without letters or digits.
QString promptNameForText(const QString& text, const QString& folder, CodePage codePage);

// Why a file may not be copied into folder under name, as the text the user is shown (texts of
// installation's language), or "" when it may: not a plain file name, a name the settings file
// cannot hold, or a file of that name in the folder already (which the copy would replace).
QString promptCopyNameProblem(const Installation& installation, const QString& name,
                              const QString& folder, CodePage codePage);

// The name without folder of a file path.
QString fileNameOf(const QString& filePath);

// Whether a file picked at chosenPath has to be copied into sourceFolder: false when it is the
// very file that sourceFolder holds under that name.
bool needsCopyIntoSourceFolder(const QString& chosenPath, const QString& sourceFolder);

// Copies the file at chosenPath into sourceFolder under its own name (or targetName when given),
// replacing a file of that name; the old file stays when the copy fails. Throws Error naming the
// file and the reason.
void copyIntoSourceFolder(const QString& chosenPath, const QString& sourceFolder,
                          const QString& targetName = QString());

} // namespace ivr
