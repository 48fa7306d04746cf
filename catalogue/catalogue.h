#pragma once

#include <QList>
#include <QString>
#include <optional>

namespace ivr {

enum LibraryType
{
    Ordinary = 0,
    Default = 1,
    MultiSegment = 2
};

struct LibraryEntry
{
    QString name;
    int type = Ordinary;
};

// The library catalogue config/kvt.mdb (SQLite): tables RecordBase(rName, rType) and
// CurrentRecordBase(cId, cName). Names always travel as bound statement parameters.
// Every failure throws Error with the database's description.
class Catalogue
{
public:
    explicit Catalogue(const QString& databasePath); // OpenCatalogue
    ~Catalogue();
    Catalogue(const Catalogue&) = delete;
    Catalogue& operator=(const Catalogue&) = delete;

    QList<LibraryEntry> ListLibraries() const;
    std::optional<QString> FindCurrentLibrary() const;
    std::optional<int> GetLibraryType(const QString& name) const;
    void SetCurrentLibrary(const QString& name);
    void AddLibrary(const QString& name, LibraryType type = Ordinary);
    void RemoveLibrary(const QString& name);
    void RenameLibrary(const QString& oldName, const QString& newName);

private:
    QString m_connectionName;
};

} // namespace ivr
