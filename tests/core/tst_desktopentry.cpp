// register-desktop-entry.sh of the portable copy: the entry it writes is valid, starts the
// program of the folder whatever bytes the folder's name holds, and replaces the old entry only
// when whole.

#include "support/treedigest.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::Literals::StringLiterals;

namespace {

struct Run
{
    int exitCode = -1;
    QByteArray out;
    QByteArray err;
};

Run run(const QString& program, const QStringList& arguments,
        const QProcessEnvironment& environment)
{
    QProcess process;
    process.setProcessEnvironment(environment);
    process.start(program, arguments);
    if (!process.waitForFinished(60000) || process.exitStatus() != QProcess::NormalExit)
        return {};
    return {process.exitCode(), process.readAllStandardOutput(), process.readAllStandardError()};
}

bool writeFile(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) &&
           file.write(bytes) == bytes.size();
}

// The value of the key in the entry's [Desktop Entry] group, as written.
QByteArray rawValue(const QByteArray& entry, const QByteArray& key)
{
    for (const QByteArray& line : entry.split('\n')) {
        if (line.startsWith(key + '='))
            return line.sliced(key.size() + 1);
    }
    return {};
}

// The Desktop Entry rules for Exec, in the order they are given: the escapes of a
// string value, then the quoting of arguments, then the field codes ("%%" is a literal "%").
QList<QByteArray> execArguments(const QByteArray& value)
{
    QByteArray text;
    for (qsizetype i = 0; i < value.size(); ++i) {
        if (value[i] != '\\' || i + 1 == value.size()) {
            text += value[i];
            continue;
        }
        const char next = value[++i];
        text += next == 's'   ? ' '
                : next == 'n' ? '\n'
                : next == 't' ? '\t'
                : next == 'r' ? '\r'
                              : next;
    }
    QList<QByteArray> arguments;
    QByteArray argument;
    bool quoted = false;
    bool started = false;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (quoted) {
            if (c == '"')
                quoted = false;
            else if (c == '\\' && i + 1 < text.size() && QByteArray("\"`$\\").contains(text[i + 1]))
                argument += text[++i];
            else
                argument += c;
        } else if (c == '"') {
            quoted = started = true;
        } else if (c == ' ') {
            if (started)
                arguments << argument;
            argument.clear();
            started = false;
        } else {
            argument += c;
            started = true;
        }
    }
    if (started)
        arguments << argument;
    for (QByteArray& each : arguments)
        each.replace("%%", "%");
    return arguments;
}

} // namespace

class TestDesktopEntry : public QObject
{
    Q_OBJECT

private slots:
    void theEntryStartsTheProgramOfItsFolder_data();
    void theEntryStartsTheProgramOfItsFolder();
    void aPathNoEntryCanHoldIsRefusedAndTheOldEntryKept_data();
    void aPathNoEntryCanHoldIsRefusedAndTheOldEntryKept();

private:
    // Lays out a copy of the portable folder's entry files in a folder of that name below root;
    // its ivrdesk writes the path it was started as into root/started.
    QString portableFolder(const QTemporaryDir& root, const QByteArray& name) const;
    QProcessEnvironment environment(const QTemporaryDir& root) const;
};

QString TestDesktopEntry::portableFolder(const QTemporaryDir& root, const QByteArray& name) const
{
    const QString folder = root.path() + u'/' + QFile::decodeName(name);
    if (!QDir().mkpath(folder))
        return QString();
    const QString packaging = QStringLiteral(IVR_SOURCE_DIR) + u"/cmake/packaging/"_s;
    for (const QString& file : {u"register-desktop-entry.sh"_s, u"ivrdesk.desktop"_s}) {
        if (!QFile::copy(packaging + file, folder + u'/' + file))
            return QString();
    }
    const QByteArray program = "#!/bin/sh\nprintf '%s' \"$0\" > \"$IVR_STARTED\"\n";
    if (!writeFile(folder + u"/ivrdesk"_s, program) ||
        !QFile::setPermissions(folder + u"/ivrdesk"_s,
                               QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner))
        return QString();
    return folder;
}

QProcessEnvironment TestDesktopEntry::environment(const QTemporaryDir& root) const
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(u"XDG_DATA_HOME"_s, root.filePath(u"data"_s));
    environment.insert(u"HOME"_s, root.path());
    environment.insert(u"IVR_STARTED"_s, root.filePath(u"started"_s));
    environment.insert(u"LC_ALL"_s, u"C.UTF-8"_s);
    return environment;
}

void TestDesktopEntry::theEntryStartsTheProgramOfItsFolder_data()
{
    QTest::addColumn<QByteArray>("name");

    QTest::newRow("plain") << QByteArray("IVR Desk");
    QTest::newRow("ampersand") << QByteArray("Sales & Support");
    QTest::newRow("bar") << QByteArray("Sales | Support");
    QTest::newRow("quote, dollar, backslash, backtick") << QByteArray("a\"b$HOME\\c`d");
    QTest::newRow("single quote and semicolon") << QByteArray("it's;(x)");
    QTest::newRow("percent") << QByteArray("100%d %% done");
    QTest::newRow("newline") << QByteArray("two\nlines");
    QTest::newRow("trailing newline") << QByteArray("ends\n");
    QTest::newRow("tab and carriage return") << QByteArray("tab\there\rcr");
    QTest::newRow("leading space") << QByteArray(" spaced  twice ");
    QTest::newRow("Chinese") << QByteArray("语音 導航");
    QTest::newRow("sed and shell specials") << QByteArray("x|y&z\\1#~*?<>");
}

void TestDesktopEntry::theEntryStartsTheProgramOfItsFolder()
{
    QFETCH(QByteArray, name);
    const QTemporaryDir root;
    const QString folder = portableFolder(root, name);
    QVERIFY(!folder.isEmpty());
    const QString applications = root.filePath(u"data/applications"_s);
    QVERIFY(QDir().mkpath(applications));
    const QString entryPath = applications + u"/ivrdesk.desktop"_s;
    QVERIFY(writeFile(entryPath, "the previous entry"));

    const Run registered =
        run(u"sh"_s, {folder + u"/register-desktop-entry.sh"_s}, environment(root));
    QVERIFY2(registered.exitCode == 0, registered.err.constData());
    QVERIFY(registered.out.startsWith("Added "));
    QCOMPARE(QDir(applications).entryList(QDir::Files | QDir::Hidden),
             QStringList{u"ivrdesk.desktop"_s});

    const Run validated = run(u"desktop-file-validate"_s, {entryPath}, environment(root));
    QVERIFY2(validated.exitCode == 0 && validated.out.isEmpty(),
             (validated.out + validated.err).constData());

    QFile file(entryPath);
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QByteArray entry = file.readAll();
    const QList<QByteArray> arguments = execArguments(rawValue(entry, "Exec"));
    const QByteArray program = QFile::encodeName(folder) + "/ivrdesk";
    QCOMPARE(arguments, QList<QByteArray>{program});
    QCOMPARE(execArguments(rawValue(entry, "Icon")).value(0).isEmpty(), false);

    // Started from the written Exec=, as the Desktop Entry rules read it.
    QFile::remove(root.filePath(u"started"_s));
    const Run started = run(QFile::decodeName(arguments.first()), {}, environment(root));
    QCOMPARE(started.exitCode, 0);
    QFile startedAs(root.filePath(u"started"_s));
    QVERIFY(startedAs.open(QIODevice::ReadOnly));
    QCOMPARE(startedAs.readAll(), program);

    // And by a desktop's own launcher. GLib looks for a program named with "%%" as it stands,
    // before it reads the field codes, so it cannot start one whose path holds "%".
    if (!name.contains('%')) {
        QFile::remove(root.filePath(u"started"_s));
        const Run launched = run(u"gio"_s, {u"launch"_s, entryPath}, environment(root));
        QVERIFY2(launched.exitCode == 0, launched.err.constData());
        // The launcher does not wait for the program it starts.
        const auto startedAs = [&root] {
            QFile file(root.filePath(u"started"_s));
            return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
        };
        QTRY_COMPARE(startedAs(), program);
    }
}

void TestDesktopEntry::aPathNoEntryCanHoldIsRefusedAndTheOldEntryKept_data()
{
    QTest::addColumn<QByteArray>("name");

    QTest::newRow("not UTF-8") << QByteArray("GBK \xd3\xef\xd2\xf4");
    QTest::newRow("control character") << QByteArray("bell\x07");
    QTest::newRow("escape character") << QByteArray("esc\x1b[0m");
}

void TestDesktopEntry::aPathNoEntryCanHoldIsRefusedAndTheOldEntryKept()
{
    QFETCH(QByteArray, name);
    const QTemporaryDir root;
    const QString applications = root.filePath(u"data/applications"_s);
    QVERIFY(QDir().mkpath(applications));
    QVERIFY(writeFile(applications + u"/ivrdesk.desktop"_s, "the previous entry"));
    const QStringList before = ivr::test::treeDigest(root.filePath(u"data"_s));

    // A name that is no UTF-8 text cannot travel as a QString: the shell makes the folder from
    // its bytes and runs the script in it.
    QByteArray octal;
    for (const char byte : name)
        octal += '\\' + QByteArray::number(uchar(byte), 8).rightJustified(3, '0');
    QProcessEnvironment shell = environment(root);
    shell.insert(u"ROOT"_s, root.path());
    shell.insert(u"PACKAGING"_s, QStringLiteral(IVR_SOURCE_DIR) + u"/cmake/packaging"_s);
    const QString command =
        u"set -e; d=\"$ROOT/$(printf '%1')\"; mkdir \"$d\"; "
        u"cp \"$PACKAGING/register-desktop-entry.sh\" \"$PACKAGING/ivrdesk.desktop\" \"$d/\"; "
        u"exec sh \"$d/register-desktop-entry.sh\""_s.arg(QString::fromLatin1(octal));
    const Run registered = run(u"sh"_s, {u"-c"_s, command}, shell);
    QCOMPARE(registered.exitCode, 1);
    QVERIFY(registered.out.isEmpty());
    QVERIFY2(registered.err.contains("cannot be written into a desktop entry"),
             registered.err.constData());
    QCOMPARE(ivr::test::treeDigest(root.filePath(u"data"_s)), before);
    // QDir cannot name the folder to remove it.
    QCOMPARE(run(u"rm"_s, {u"-rf"_s, u"--"_s, root.path()}, environment(root)).exitCode, 0);
}

QTEST_GUILESS_MAIN(TestDesktopEntry)
#include "tst_desktopentry.moc"
