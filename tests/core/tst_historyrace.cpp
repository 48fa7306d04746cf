// Operations that read a library's settings file, decide and write do all three under its write
// lock: a write confirmed to its caller while a restore runs lands in the copy kept before the
// restore or in the restored file, never between them, and history copies taken side by side
// never share a number. Bounded races between threads, each with its own open lock file.

#include "settings/libraryhistory.h"
#include "settings/profiledocument.h"
#include "settings/profilestore.h"

#include <QDir>
#include <QFile>
#include <QSet>
#include <QTemporaryDir>
#include <QTest>
#include <atomic>
#include <thread>

using namespace Qt::Literals::StringLiterals;
using namespace ivr;

namespace {

constexpr int runs = 20;

void writeFile(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size());
}

QByteArray readFile(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

bool holdsKey(const QByteArray& bytes, const QString& key)
{
    return ProfileDocument(bytes, CodePage::Western).rawValue(u"Race", key).has_value();
}

// Writes keys k0, k1, ... one by one with a store of its own until told to stop, and counts the
// writes confirmed.
class Writer
{
public:
    explicit Writer(QString path) : m_path(std::move(path)) {}
    void run(const std::atomic<bool>& stop)
    {
        ProfileStore store;
        for (int extra = 0; extra < 5; extra += stop.load() ? 1 : 0) {
            const QString key = u"k%1"_s.arg(m_attempted++);
            if (store.write(m_path, u"Race", key, u"v", CodePage::Western))
                m_confirmed.append(key);
            ++m_count;
        }
    }
    QStringList confirmed() const { return m_confirmed; }
    std::atomic<int> m_count{0};

private:
    QString m_path;
    int m_attempted = 0;
    QStringList m_confirmed;
};

} // namespace

class TestHistoryRace : public QObject
{
    Q_OBJECT

private slots:
    // Restore beside a stream of writes: every confirmed key is in the copy kept before the
    // restore or in the file after it.
    void restoreLosesNoConfirmedWrite()
    {
        int lost = 0;
        for (int run = 0; run < runs; ++run) {
            QTemporaryDir dir;
            const QString path = dir.filePath(u"config.ini"_s);
            writeFile(path, "[SYS]\r\nHoldTime=10\r\n");
            const LibraryHistory history(path);
            history.keep(HistoryReason::Made);
            writeFile(path, "[SYS]\r\nHoldTime=20\r\n");
            ProfileStore::shared().clear();

            Writer writer(path);
            std::atomic<bool> stop{false};
            std::thread writing([&] { writer.run(stop); });
            while (writer.m_count.load() < 5)
                std::this_thread::yield();
            QString failure;
            try {
                history.restore(1, CodePage::Western);
            } catch (const std::exception&) {
                failure = u"restore failed"_s;
            }
            stop = true;
            writing.join();
            QVERIFY2(failure.isEmpty(), qPrintable(failure));

            QByteArray before;
            for (const HistoryEntry& entry : history.entries()) {
                if (entry.reason == HistoryReason::BeforeRestore)
                    before = history.contents(entry);
            }
            QVERIFY(!before.isEmpty());
            const QByteArray after = readFile(path);
            for (const QString& key : writer.confirmed()) {
                if (!holdsKey(before, key) && !holdsKey(after, key))
                    ++lost;
            }
        }
        QCOMPARE(lost, 0);
    }

    // Copies kept side by side (a Make beside a restore, beside changes) each get a number of
    // their own.
    void copiesKeptSideBySideGetNumbersOfTheirOwn()
    {
        for (int run = 0; run < runs; ++run) {
            QTemporaryDir dir;
            const QString path = dir.filePath(u"config.ini"_s);
            writeFile(path, "[SYS]\r\nHoldTime=10\r\n");
            const LibraryHistory history(path);
            history.keep(HistoryReason::Made);
            ProfileStore::shared().clear();

            Writer writer(path);
            std::atomic<bool> stop{false};
            std::thread writing([&] { writer.run(stop); });
            while (writer.m_count.load() < 5)
                std::this_thread::yield();
            std::atomic<int> failures{0};
            std::thread making([&] {
                for (int i = 0; i < 8; ++i) {
                    try {
                        history.keep(HistoryReason::Made);
                    } catch (const std::exception&) {
                        ++failures;
                    }
                }
            });
            try {
                history.restore(1, CodePage::Western);
            } catch (const std::exception&) {
                ++failures;
            }
            making.join();
            stop = true;
            writing.join();
            QCOMPARE(failures.load(), 0);

            const QStringList names =
                QDir(history.folder()).entryList(QDir::Files | QDir::Hidden, QDir::Name);
            QSet<QString> numbers;
            for (const QString& name : names)
                numbers.insert(name.left(6));
            QVERIFY2(numbers.size() == names.size(), qPrintable(names.join(u' ')));
            QCOMPARE(history.entries().size(), names.size());
        }
    }
};

QTEST_GUILESS_MAIN(TestHistoryRace)
#include "tst_historyrace.moc"
