/*
 * Scans /proc/self/maps on every call, so the answer holds for that moment and needs Linux.
 */
#include "support/loadedlibraries.h"

#include <QFile>
#include <QFileInfo>

namespace ivr::test {

bool isLibraryLoaded(const QString& namePrefix)
{
    QFile maps(QStringLiteral("/proc/self/maps"));
    if (!maps.open(QIODevice::ReadOnly | QIODevice::Text))
        qFatal("/proc/self/maps cannot be read");
    // Each line ends with the mapped file's path, if any.
    for (const QByteArray& line : maps.readAll().split('\n')) {
        // The columns before the path hold no slash. Only the file name is compared, so
        // "libQt6Multimedia" also matches libQt6MultimediaWidgets.
        const qsizetype slash = line.indexOf('/');
        if (slash >= 0 &&
            QFileInfo(QString::fromLocal8Bit(line.mid(slash))).fileName().startsWith(namePrefix))
            return true;
    }
    return false;
}

} // namespace ivr::test
