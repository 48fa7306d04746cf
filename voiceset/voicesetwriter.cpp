#include "voiceset/voicesetwriter.h"

#include "settings/error.h"

#include <QFile>
#include <filesystem>
#include <limits>
#include <system_error>

using namespace Qt::Literals::StringLiterals;

namespace ivr {

namespace {

std::filesystem::path nativePath(const QString& path)
{
    return std::filesystem::path(QFile::encodeName(path).toStdString());
}

QString describe(const std::error_code& error)
{
    return QString::fromLocal8Bit(error.message());
}

void replaceOutputFolder(const QString& folder)
{
    const std::filesystem::path path = nativePath(folder);
    std::error_code error;
    const std::filesystem::file_status status = std::filesystem::symlink_status(path, error);
    if (std::filesystem::exists(status)) {
        if (!std::filesystem::is_directory(status))
            throw Error(
                u"The output folder \"%1\" is not a folder and was not deleted."_s.arg(folder));
        std::filesystem::remove_all(path, error);
        if (error) {
            throw Error(u"The output folder \"%1\" could not be deleted completely: %2"_s.arg(
                folder, describe(error)));
        }
    }
    std::filesystem::create_directory(path, error);
    if (error) {
        throw Error(
            u"The output folder \"%1\" could not be created: %2"_s.arg(folder, describe(error)));
    }
}

void copyFile(const QString& source, const QString& destination)
{
    std::error_code error;
    std::filesystem::copy_file(nativePath(source), nativePath(destination),
                               std::filesystem::copy_options::overwrite_existing, error);
    if (error)
        throw Error(
            u"Copying \"%1\" to \"%2\" failed: %3"_s.arg(source, destination, describe(error)));
}

qint64 sizeOf(const QString& path)
{
    std::error_code error;
    const std::uintmax_t size = std::filesystem::file_size(nativePath(path), error);
    if (error)
        throw Error(u"The size of \"%1\" could not be read: %2"_s.arg(path, describe(error)));
    return qint64(size);
}

void createEmptyFile(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        throw Error(u"The file \"%1\" could not be created: %2"_s.arg(path, file.errorString()));
}

// What the entry adds to the size total; the tone file counts with its source's size.
qint64 writeEntry(const VoiceSetEntry& entry, const QString& destination)
{
    if (!entry.problem.isEmpty())
        throw Error(entry.problem);
    if (!entry.isCopy()) {
        createEmptyFile(destination);
        return 0;
    }
    copyFile(entry.sourcePath, destination);
    return sizeOf(entry.kind == VoiceSetEntry::Kind::Tone ? entry.sourcePath : destination);
}

} // namespace

qint32 writeVoiceSet(const VoiceSetPlan& plan, const WriteProgress& progress)
{
    if (!plan.outputFolderProblem.isEmpty())
        throw Error(plan.outputFolderProblem);
    replaceOutputFolder(plan.outputFolder);

    qint32 sizeTotal = 0;
    const qsizetype count = plan.entries.size();
    for (qsizetype index = 0; index < count; ++index) {
        const VoiceSetEntry& entry = plan.entries.at(index);
        if (progress)
            progress(index, count, entry);
        sizeTotal =
            addToSizeTotal(sizeTotal, writeEntry(entry, plan.outputFolder + u'/' + entry.fileName));
    }
    return sizeTotal;
}

qint32 addToSizeTotal(qint32 sizeTotal, qint64 fileSize)
{
    const qint64 sum = qint64(sizeTotal) + fileSize;
    if (sum > std::numeric_limits<qint32>::max()) {
        throw OverflowError(
            u"The voice file set would hold %1 bytes; the size total counts at most 2147483647."_s
                .arg(sum));
    }
    return qint32(sum);
}

} // namespace ivr
