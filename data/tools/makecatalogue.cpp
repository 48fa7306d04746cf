// Build tool: creates the catalogue database of a new installation from its SQL source.
// An existing catalogue belongs to the user and is left as it is.

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QStringList>
#include <cstdio>

using namespace Qt::Literals::StringLiterals;

namespace {

int fail(const QString& message)
{
    std::fprintf(stderr, "%s\n", qPrintable(message));
    return 1;
}

// The statements of the source: "--" comments dropped, split at ";".
QStringList statementsOf(const QString& sql)
{
    QString withoutComments;
    for (const QString& line : sql.split(u'\n')) {
        const qsizetype comment = line.indexOf(u"--"_s);
        withoutComments += (comment < 0 ? line : line.left(comment)) + u'\n';
    }
    QStringList statements;
    for (const QString& part : withoutComments.split(u';')) {
        if (!part.trimmed().isEmpty())
            statements << part.trimmed();
    }
    return statements;
}

// Runs the statements in one transaction on a new database file.
QString buildDatabase(const QString& path, const QStringList& statements)
{
    const QString connection = u"catalogue"_s;
    QString error;
    {
        QSqlDatabase database = QSqlDatabase::addDatabase(u"QSQLITE"_s, connection);
        database.setDatabaseName(path);
        if (!database.open())
            return database.lastError().text();
        database.transaction();
        QSqlQuery query(database);
        for (const QString& statement : statements) {
            if (!query.exec(statement)) {
                error = u"%1 in: %2"_s.arg(query.lastError().text(), statement);
                break;
            }
        }
        if (error.isEmpty() && !database.commit())
            error = database.lastError().text();
        database.close();
    }
    QSqlDatabase::removeDatabase(connection);
    return error;
}

} // namespace

int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() != 3)
        return fail(u"usage: makecatalogue <catalogue.sql> <kvt.mdb>"_s);
    const QString sqlPath = args.at(1);
    const QString databasePath = args.at(2);

    if (QFileInfo::exists(databasePath))
        return 0;

    QFile sql(sqlPath);
    if (!sql.open(QIODevice::ReadOnly))
        return fail(u"cannot read %1: %2"_s.arg(sqlPath, sql.errorString()));

    // Built beside its final place and moved there whole, so an interrupted build never
    // leaves a half-filled catalogue that a later build would then keep.
    const QString partialPath = databasePath + u".partial"_s;
    QFile::remove(partialPath);
    const QString error =
        buildDatabase(partialPath, statementsOf(QString::fromUtf8(sql.readAll())));
    if (!error.isEmpty()) {
        QFile::remove(partialPath);
        return fail(u"cannot create %1: %2"_s.arg(databasePath, error));
    }
    if (!QFile::rename(partialPath, databasePath)) {
        QFile::remove(partialPath);
        return fail(u"cannot move the new catalogue to %1"_s.arg(databasePath));
    }
    return 0;
}
