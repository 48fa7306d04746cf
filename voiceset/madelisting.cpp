/*
 * Writes and reads back a text listing that gives each planned file a digest of its content.
 * Writing walks the plan's entries in order and shares one table of source digests between them,
 * so nothing needs to have been made on disk. Parsing accepts just the form that writing produces
 * and throws at the first line that breaks it.
 */
#include "voiceset/madelisting.h"

#include "settings/error.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>

using namespace Qt::Literals::StringLiterals;

namespace ivr {

namespace {

QByteArray contentDigest(const QString& path)
{
    QFile file(path);
    QCryptographicHash hash(QCryptographicHash::Md5);
    // A failed open and a read that breaks off midway end in the same error, so a digest of half a
    // file is never returned.
    if (!file.open(QIODevice::ReadOnly) || !hash.addData(&file)) {
        throw Error(
            u"%1 could not be read: %2"_s.arg(QDir::toNativeSeparators(path), file.errorString()));
    }
    return QByteArray::number(file.size()) + ':' + hash.result().toHex();
}

// Has the same form as contentDigest, so a planned empty file compares equal to a source of zero
// bytes.
QByteArray digestOfNothing()
{
    return "0:" + QCryptographicHash::hash(QByteArray(), QCryptographicHash::Md5).toHex();
}

} // namespace

QByteArray madeFileDigest(const VoiceSetEntry& entry, const QString& promptFolder,
                          QHash<QString, QByteArray>& sourceDigests)
{
    if (!entry.isCopy())
        return digestOfNothing();
    const QFileInfo source(entry.sourcePath);
    // Compares path texts only. With an empty promptFolder no source counts as a prompt and every
    // copy is digested by its bytes.
    if (!promptFolder.isEmpty() &&
        source.absolutePath() == QFileInfo(promptFolder).absoluteFilePath())
        return "prompt:" + source.fileName().toUtf8();
    auto found = sourceDigests.constFind(entry.sourcePath);
    if (found == sourceDigests.constEnd())
        found = sourceDigests.insert(entry.sourcePath, contentDigest(entry.sourcePath));
    return *found;
}

QByteArray madeListingText(const VoiceSetPlan& plan, const QString& promptFolder)
{
    QHash<QString, QByteArray> sourceDigests;
    QByteArray text;
    for (const VoiceSetEntry& entry : plan.entries) {
        if (!entry.problem.isEmpty())
            throw Error(entry.problem);
        text += entry.fileName.toUtf8() + '\t' +
                madeFileDigest(entry, promptFolder, sourceDigests) + '\n';
    }
    return text;
}

MadeListing parseMadeListing(const QByteArray& text)
{
    MadeListing listing;
    const QList<QByteArray> lines = text.split('\n');
    for (qsizetype i = 0; i < lines.size(); ++i) {
        const QByteArray& line = lines[i];
        // Every written line ends in a newline, so the split leaves one empty piece at the end; an
        // empty line anywhere else is an error.
        if (line.isEmpty() && i == lines.size() - 1)
            break;
        const qsizetype tab = line.indexOf('\t');
        const QString name = tab > 0 ? QString::fromUtf8(line.first(tab)) : QString();
        const QByteArray digest = tab > 0 ? line.sliced(tab + 1) : QByteArray();
        if (name.isEmpty() || digest.isEmpty() || digest.contains('\t'))
            throw Error(
                u"Line %1 of the list of made files is not a file name and a digest."_s.arg(i + 1));
        // Inserting again would silently replace the first digest.
        if (listing.contains(name))
            throw Error(u"The list of made files names %1 twice."_s.arg(name));
        listing.insert(name, digest);
    }
    return listing;
}

} // namespace ivr
