#pragma once

#include <QByteArray>
#include <QList>
#include <QMap>
#include <QString>

namespace ivr::test {

// Archives made at test time, hostile ones included: names and kinds that the program's own
// writer never produces.
//
//   writeZip(path, {{u"manifest.json"_s, json}, {u"prompts/../../x.mp3"_s, "data"}});
//   writeZip(path, {{u"prompts/a.mp3"_s, {}, ZipEntry::Symlink, u"/etc/passwd"_s}});
struct ZipEntry
{
    enum Type
    {
        File,
        Folder,
        Symlink
    };
    ZipEntry() = default;
    ZipEntry(QString name, QByteArray data, Type type = File, QString linkTarget = {})
        : name(std::move(name)), data(std::move(data)), type(type),
          linkTarget(std::move(linkTarget))
    {
    }

    QString name;
    QByteArray data;
    Type type = File;
    QString linkTarget; // for a link
};

// Entries are stored uncompressed, so a test can find their bytes in the file and damage them.
void writeZip(const QString& path, const QList<ZipEntry>& entries);

// Every file, folder and link below folder by relative path, with the content of files and the
// target of links, so that two snapshots differ when anything below changed.
QMap<QString, QByteArray> folderSnapshot(const QString& folder);

} // namespace ivr::test
