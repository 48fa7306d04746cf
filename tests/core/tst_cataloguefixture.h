#pragma once

#include <QList>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QString>
#include <QTest>
#include <QVariant>
#include <optional>
#include <utility>

namespace ivr::test {

struct CatalogueRow
{
    QString name;
    int type = 0;
};

// Writes a catalogue database with the given RecordBase rows, in order, and a CurrentRecordBase
// row of cId 0 naming `current` (no row at all when `current` is nothing).
inline void writeCatalogue(const QString& path, const QList<CatalogueRow>& rows,
                           const std::optional<QString>& current)
{
    const QString connection = QStringLiteral("fixture-") + path;
    {
        QSqlDatabase database = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), connection);
        database.setDatabaseName(path);
        QVERIFY2(database.open(), qPrintable(database.lastError().text()));
        QSqlQuery query(database);
        const auto run = [&query](const QString& statement, const QVariantList& values = {}) {
            QVERIFY2(query.prepare(statement), qPrintable(query.lastError().text()));
            for (const QVariant& value : values)
                query.addBindValue(value);
            QVERIFY2(query.exec(), qPrintable(query.lastError().text()));
        };
        run(QStringLiteral("create table RecordBase (rName text, rType integer)"));
        run(QStringLiteral("create table CurrentRecordBase (cId integer, cName text)"));
        for (const CatalogueRow& row : rows)
            run(QStringLiteral("insert into RecordBase values (?, ?)"), {row.name, row.type});
        if (current)
            run(QStringLiteral("insert into CurrentRecordBase values (0, ?)"), {*current});
        database.close();
    }
    QSqlDatabase::removeDatabase(connection);
}

// Runs one statement on a catalogue file and returns the rows of its first column, joined by
// "|" (rows in the order the database gives them).
inline QString queryCatalogue(const QString& path, const QString& statement)
{
    const QString connection = QStringLiteral("inspect-") + path;
    QString result;
    {
        QSqlDatabase database = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), connection);
        database.setDatabaseName(path);
        if (database.open()) {
            QSqlQuery query(database);
            if (query.exec(statement)) {
                QStringList values;
                while (query.next())
                    values.append(query.value(0).toString());
                result = values.join(u'|');
            } else {
                result = QStringLiteral("error: ") + query.lastError().text();
            }
        }
        database.close();
    }
    QSqlDatabase::removeDatabase(connection);
    return result;
}

} // namespace ivr::test
