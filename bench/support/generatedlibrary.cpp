/*
 * Builds a menu library's settings text in memory and puts it in a temporary program folder. The
 * text is composed once, during member initialisation, and kept, so that rewrite() can restore the
 * same bytes after the file has changed. A failed write or time stamp aborts the process.
 */
#include "support/generatedlibrary.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QHash>
#include <QQueue>
#include <cstdlib>

using namespace Qt::Literals::StringLiterals;

namespace ivr::bench {

namespace {

void writeFile(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(bytes) != bytes.size())
        std::abort();
}

QByteArray libraryText(int rootCount, int nodeCount)
{
    QByteArrayList rootIds;
    QByteArray roots;
    QQueue<QByteArray> pending;
    // Keys are a root number with digits appended, so they stay distinct for up to nine roots: a
    // root 10 would equal child 0 of root 1.
    for (int root = 1; root <= rootCount; ++root) {
        const QByteArray id = QByteArray::number(root);
        rootIds << id;
        roots += "class" + id + "=0\r\nlayer" + id + "=6\r\nroot" + id + "=2001\r\n";
        pending.enqueue(id);
    }
    QHash<QByteArray, QByteArrayList> children;
    QByteArrayList parents;
    int nodes = rootCount;
    while (nodes < nodeCount && !pending.isEmpty()) {
        const QByteArray parent = pending.dequeue();
        // The limit is tested per child, so the last parent may get fewer than ten: one root and
        // 25 nodes give 10 to 19, 100 to 109 and 110 to 113.
        for (int digit = 0; digit < 10 && nodes < nodeCount; ++digit, ++nodes) {
            children[parent] << QByteArray::number(digit);
            pending.enqueue(parent + QByteArray::number(digit));
        }
        parents << parent;
    }
    QByteArray text = "[ListView]\r\nroot=" + rootIds.join(',') + "\r\n" + roots;
    // Follows parents because QHash has no defined order.
    for (const QByteArray& parent : parents)
        text += parent + "=" + children[parent].join(',') + "\r\n";
    return text;
}

} // namespace

GeneratedLibrary::GeneratedLibrary(int rootCount, int nodeCount)
    : m_settings(libraryText(rootCount, nodeCount))
{
    m_installation.programFolder = m_dir.path();
    m_installation.currentLibrary = u"lib"_s;
    QDir(m_dir.path()).mkpath(u"config"_s);
    QDir(m_dir.path()).mkpath(u"lib/src"_s);
    writeFile(m_dir.filePath(u"config/english.lng"_s),
              "[frmMain]\r\n2001=Day menu\r\n2004=Key #\r\n");
    // Ageing comes second because writing sets the modification time to now.
    rewrite();
    age();
}

void GeneratedLibrary::rewrite() const
{
    writeFile(settingsPath(), m_settings);
}

void GeneratedLibrary::age() const
{
    QFile file(settingsPath());
    if (!file.open(QIODevice::ReadWrite) ||
        !file.setFileTime(QDateTime::currentDateTime().addSecs(-3600),
                          QFileDevice::FileModificationTime))
        std::abort();
}

} // namespace ivr::bench
