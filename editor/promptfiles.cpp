/*
 * Looks up, names and copies the prompt files of a source folder. decidePromptStore resolves a
 * box's text through PromptFileExists, so the name stored is the one the folder lists. For a new
 * file, proposedPromptName or promptNameForText suggests a name, promptCopyNameProblem checks it
 * and copyIntoSourceFolder copies. The copy replaces an existing file without asking, so the name
 * check has to come before it. The functions share nothing but the folder on disk, and an answer
 * holds only until that folder changes.
 */
#include "editor/promptfiles.h"

#include "files/plainfilename.h"
#include "settings/error.h"
#include "settings/language.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <algorithm>

using namespace Qt::Literals::StringLiterals;

namespace ivr {

namespace {

const QString mp3Extension = u".mp3"_s;

QString pathInFolder(const QString& folder, const QString& name)
{
    return QDir(folder).filePath(name);
}

} // namespace

QString PromptFileExists(const QString& sourceFolder, const QString& name)
{
    if (sourceFolder.isEmpty() || !isPlainFileName(name))
        return {};
    const QString wanted = withMp3Extension(name);
    // The listing is compared in code rather than passed a name filter, which would read * and ?
    // as wildcards. It also yields the file's real spelling.
    const QStringList files =
        QDir(sourceFolder).entryList(QDir::Files | QDir::Hidden | QDir::System, QDir::Name);
    // The exact name is tried first, because the loop below returns the first match in sort order
    // whatever its letter case.
    if (files.contains(wanted))
        return wanted;
    for (const QString& file : files) {
        if (file.compare(wanted, Qt::CaseInsensitive) == 0)
            return file;
    }
    return {};
}

bool isPromptBoxPending(const QString& boxText, const QString& lastStored)
{
    return boxText.trimmed() != lastStored;
}

PromptStoreDecision decidePromptStore(const QString& boxText, const QString& lastStored,
                                      const QString& sourceFolder)
{
    using Outcome = PromptStoreDecision::Outcome;
    if (!isPromptBoxPending(boxText, lastStored))
        return {Outcome::Unchanged, {}};
    const QString value = boxText.trimmed();
    // An emptied box is a valid value that clears the stored name, so it skips the file lookup.
    if (value.isEmpty())
        return {Outcome::Store, {}};
    const QString found = PromptFileExists(sourceFolder, value);
    if (found.isEmpty())
        return {Outcome::NotFound, {}};
    // The listed name is stored, not the typed one: "welcome" becomes "Welcome.MP3" if that is the
    // file.
    return {Outcome::Store, found};
}

QString withMp3Extension(const QString& name)
{
    return name.contains(mp3Extension, Qt::CaseInsensitive) ? name : name + mp3Extension;
}

QString proposedPromptName(const QString& fileName, const QString& folder, CodePage codePage)
{
    const QFileInfo info(fileName);
    const QString suffix = info.suffix();
    // The suffix starts after the last dot, so "a.b.mp3" splits into "a.b" and ".mp3".
    const QString extension = suffix.isEmpty() ? QString() : u'.' + suffix;
    const QString stem = fileName.left(fileName.size() - extension.size());

    QString plain;
    // Walking whole code points keeps a surrogate pair together, so it is tested and replaced as
    // one character.
    for (const char32_t c : stem.toUcs4()) {
        const QString one = QString::fromUcs4(&c, 1);
        // Control characters may be encodable but have no place in a file name, so they take the
        // replacement path.
        if (isEncodable(one, codePage) && c >= 0x20) {
            plain += one;
            continue;
        }
        QString decomposed;
        // Compatibility decomposition splits "é" into "e" and a combining accent, which is then
        // dropped, and turns a full-width "A" into the plain letter.
        for (const QChar part : one.normalized(QString::NormalizationForm_KD)) {
            if (part.category() != QChar::Mark_NonSpacing)
                decomposed += part;
        }
        // A control character decomposes to itself and is stopped by the comparison with one. The
        // file name test is needed because a full-width slash decomposes to a real path separator.
        if (!decomposed.isEmpty() && decomposed != one && isEncodable(decomposed, codePage) &&
            isPlainFileName(decomposed)) {
            plain += decomposed;
        } else if (!plain.endsWith(u'_')) {
            plain += u'_';
        }
    }
    QString base = plain.trimmed();
    if (std::none_of(base.cbegin(), base.cend(), [](QChar c) { return c.isLetterOrNumber(); }))
        base = u"prompt"_s;
    // The extension is kept or replaced as a whole, never changed character by character.
    const QString safeExtension = isEncodable(extension, codePage) ? extension : mp3Extension;

    QString name = base + safeExtension;
    // Counting starts at 2 because the unnumbered name is the first: with "hello.mp3" taken,
    // "hello 2.mp3" is tried next.
    for (int n = 2; QFileInfo::exists(pathInFolder(folder, name)); ++n)
        name = base + u' ' + QString::number(n) + safeExtension;
    return name;
}

QString promptNameForText(const QString& text, const QString& folder, CodePage codePage)
{
    constexpr qsizetype longest = 40;
    QString words;
    for (const QChar c : text)
        words += c.isLetterOrNumber() ? c : u' ';
    words = words.simplified();
    if (words.isEmpty())
        return QString();
    if (words.size() > longest) {
        // The search starts at index 40, just past the longest allowed text, so a word ending
        // exactly at character 40 stays whole. A single longer word has no blank to cut at and is
        // cut at 40.
        const qsizetype cut = words.lastIndexOf(u' ', longest);
        words = words.left(cut > 0 ? cut : longest);
    }
    return proposedPromptName(words + mp3Extension, folder, codePage);
}

QString promptCopyNameProblem(const Installation& installation, const QString& name,
                              const QString& folder, CodePage codePage)
{
    // Blanks at either end are refused because a prompt box trims its text, so such a name could
    // not be matched again.
    if (!isPlainFileName(name) || name.trimmed() != name)
        return LoadText(installation, u"public", u"3007").arg(name);
    if (auto refusal = valueRefusal(QString(), name, codePage))
        return refusalText(installation, *refusal);
    if (QFileInfo::exists(pathInFolder(folder, name)))
        return LoadText(installation, u"public", u"3006").arg(name);
    return QString();
}

QString fileNameOf(const QString& filePath)
{
    return QFileInfo(filePath).fileName();
}

bool needsCopyIntoSourceFolder(const QString& chosenPath, const QString& sourceFolder)
{
    const QFileInfo chosen(chosenPath);
    const QFileInfo target(pathInFolder(sourceFolder, chosen.fileName()));
    // The same file reached by another spelling of the path must not be copied onto itself.
    if (target.exists() && chosen.exists())
        return chosen.canonicalFilePath() != target.canonicalFilePath();
    return true;
}

void copyIntoSourceFolder(const QString& chosenPath, const QString& sourceFolder,
                          const QString& targetName)
{
    const QString name = targetName.isEmpty() ? fileNameOf(chosenPath) : targetName;
    if (!QFileInfo(sourceFolder).isDir())
        throw Error(u"Cannot copy %1: the source folder %2 does not exist."_s.arg(
            QDir::toNativeSeparators(chosenPath), QDir::toNativeSeparators(sourceFolder)));
    const QString target = pathInFolder(sourceFolder, name);
    QFile source(chosenPath);
    if (!source.open(QIODevice::ReadOnly))
        throw Error(u"Cannot read %1: %2."_s.arg(QDir::toNativeSeparators(chosenPath),
                                                 source.errorString()));
    // Throws in every case, so the code after a call can rely on its condition. Leaving the
    // function without commit discards the temporary file.
    const auto fail = [&](const QString& reason) {
        throw Error(u"Cannot copy %1 to %2: %3."_s.arg(QDir::toNativeSeparators(chosenPath),
                                                       QDir::toNativeSeparators(target), reason));
    };
    if (QFileInfo(target).isDir())
        fail(u"a folder of that name is in the way"_s);
    // Written beside the target and moved over it at the end: a failed copy leaves the old file.
    QSaveFile copy(target);
    if (!copy.open(QIODevice::WriteOnly))
        fail(copy.errorString());
    constexpr qint64 chunkSize = 1 << 16;
    while (!source.atEnd()) {
        const QByteArray chunk = source.read(chunkSize);
        // An empty chunk before the end means a read error. Without this test the loop might not
        // end.
        if (chunk.isEmpty())
            fail(source.errorString());
        if (copy.write(chunk) != chunk.size())
            fail(copy.errorString());
    }
    // The target is replaced only here, and an earlier write error makes commit fail as well.
    if (!copy.commit())
        fail(copy.errorString());
}

} // namespace ivr
