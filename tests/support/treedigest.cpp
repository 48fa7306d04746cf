/*
 * Turns a folder tree into sorted lines of text, so that a test can compare two states as plain
 * lists.
 */
#include "support/treedigest.h"

#include <QCryptographicHash>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>

using namespace Qt::Literals::StringLiterals;

namespace ivr::test {

QStringList treeDigest(const QString& folder, const std::function<bool(const QString&)>& skip)
{
    QStringList lines;
    const QDir root(folder);
    // QDir::System brings in FIFOs, devices and broken links, which would otherwise go unnoticed.
    QDirIterator it(folder, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QFileInfo entry(it.next());
        const QString path = root.relativeFilePath(entry.filePath());
        if (skip) {
            bool skipped = false;
            // The iterator still descends into skipped folders, so each parent is tested too:
            // "a/b/c.txt", then "a/b", then "a". QFileInfo::path() gives "." for a bare name,
            // which ends the loop.
            for (QString part = path; !part.isEmpty() && part != u"."_s;
                 part = QFileInfo(part).path()) {
                if (skip(part)) {
                    skipped = true;
                    break;
                }
            }
            if (skipped)
                continue;
        }
        // Links are tested first because isDir() and isFile() look at a link's target.
        if (entry.isSymLink()) {
            lines << path + u" -> "_s + entry.symLinkTarget();
        } else if (entry.isDir()) {
            lines << path + u"/ folder"_s;
        } else if (!entry.isFile()) {
            // A FIFO or a device is never opened: reading it would wait or change it.
            lines << path + u" special"_s;
        } else {
            QFile file(entry.filePath());
            QCryptographicHash hash(QCryptographicHash::Sha256);
            if (file.open(QIODevice::ReadOnly))
                hash.addData(&file);
            lines << path + u' ' + QString::fromLatin1(hash.result().toHex());
        }
    }
    // The iterator promises no order, so two equal trees could otherwise give different lists.
    lines.sort();
    return lines;
}

} // namespace ivr::test
