/*
 * Keeps the list of voice libraries and the name of the current one in an SQLite database. Each
 * object opens its own named connection in the constructor and closes it in the destructor; the
 * methods reach it by that name through runQuery(), which prepares, binds and executes one
 * statement. A failed statement is thrown as an Error whose text completes "could not" with the
 * calling method's description of its task.
 */
#include "catalogue/catalogue.h"

#include "settings/error.h"

#include <QFileInfo>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QUuid>
#include <QVariant>

using namespace Qt::Literals::StringLiterals;

namespace ivr {

namespace {

[[noreturn]] void throwQueryError(const QSqlQuery& query, const QString& what)
{
    // Both values go into one arg() call, so a %1 or %2 inside a library name is not replaced in a
    // second pass.
    throw Error(u"The library catalogue could not %1: %2"_s.arg(what, query.lastError().text()));
}

QSqlQuery runQuery(const QString& connectionName, const QString& statement,
                   const QVariantList& values, const QString& what)
{
    QSqlQuery query(QSqlDatabase::database(connectionName, false));
    if (!query.prepare(statement))
        throwQueryError(query, what);
    // Values bind by position, so their order must match the question marks.
    for (const QVariant& value : values)
        query.addBindValue(value);
    if (!query.exec())
        throwQueryError(query, what);
    return query;
}

} // namespace

// The random name keeps objects apart: addDatabase() with a name already in use would replace that
// connection.
Catalogue::Catalogue(const QString& databasePath)
    : m_connectionName(u"catalogue-"_s + QUuid::createUuid().toString(QUuid::WithoutBraces))
{
    // Opening a missing file would silently create an empty catalogue in its place.
    if (!QFileInfo(databasePath).isFile())
        throw Error(u"The library catalogue %1 does not exist."_s.arg(databasePath));

    QSqlDatabase database = QSqlDatabase::addDatabase(u"QSQLITE"_s, m_connectionName);
    database.setDatabaseName(databasePath);
    if (!database.open()) {
        const QString reason = database.lastError().text();
        // The handle is released first, as removeDatabase() expects no connection object to be
        // left in use.
        database = QSqlDatabase();
        QSqlDatabase::removeDatabase(m_connectionName);
        throw Error(
            u"The library catalogue %1 could not be opened: %2"_s.arg(databasePath, reason));
    }
}

Catalogue::~Catalogue()
{
    {
        // The enclosing block ends this handle's life before removeDatabase() runs.
        QSqlDatabase database = QSqlDatabase::database(m_connectionName, false);
        database.close();
    }
    QSqlDatabase::removeDatabase(m_connectionName);
}

QList<LibraryEntry> Catalogue::ListLibraries() const
{
    QSqlQuery query = runQuery(m_connectionName, u"select rName, rType from RecordBase"_s, {},
                               u"list the voice libraries"_s);
    QList<LibraryEntry> libraries;
    while (query.next())
        libraries.append(LibraryEntry{query.value(0).toString(), query.value(1).toInt()});
    return libraries;
}

std::optional<QString> Catalogue::FindCurrentLibrary() const
{
    // A stored name with no row in RecordBase counts as no current library.
    QSqlQuery query = runQuery(
        m_connectionName,
        u"select cName from CurrentRecordBase where cName in (select rName from RecordBase)"_s, {},
        u"find the current voice library"_s);
    if (!query.next())
        return std::nullopt;
    return query.value(0).toString();
}

std::optional<int> Catalogue::GetLibraryType(const QString& name) const
{
    QSqlQuery query = runQuery(m_connectionName, u"select rType from RecordBase where rName = ?"_s,
                               {name}, u"read the type of the voice library \"%1\""_s.arg(name));
    if (!query.next())
        return std::nullopt;
    return query.value(0).toInt();
}

void Catalogue::SetCurrentLibrary(const QString& name)
{
    // Changes the row with cId 0 and inserts none; if that row is absent, the update succeeds
    // without storing anything.
    runQuery(m_connectionName, u"update CurrentRecordBase set cName = ? where cId = 0"_s, {name},
             u"store \"%1\" as the current voice library"_s.arg(name));
}

void Catalogue::AddLibrary(const QString& name, LibraryType type)
{
    runQuery(m_connectionName, u"insert into RecordBase (rName, rType) values (?, ?)"_s,
             {name, int(type)}, u"add the voice library \"%1\""_s.arg(name));
}

void Catalogue::RemoveLibrary(const QString& name)
{
    runQuery(m_connectionName, u"delete from RecordBase where rName = ?"_s, {name},
             u"remove the voice library \"%1\""_s.arg(name));
}

void Catalogue::RenameLibrary(const QString& oldName, const QString& newName)
{
    // The new name is bound first. The statement names RecordBase alone and FindCurrentLibrary()
    // matches by name, so renaming the current library also calls for SetCurrentLibrary().
    runQuery(m_connectionName, u"update RecordBase set rName = ? where rName = ?"_s,
             {newName, oldName},
             u"rename the voice library \"%1\" to \"%2\""_s.arg(oldName, newName));
}

} // namespace ivr
