#pragma once

#include "editor/systemsettings.h"
#include "settings/installation.h"
#include "settings/profilestore.h"
#include "settings/settings.h"
#include "support/treedigest.h"
#include "voiceset/menuplan.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>

// A program folder in a temporary directory with one library "lib": its settings file, a source
// folder of prompts and the tone folder. Prompt sizes tell the copies apart.
class MenuMakeFixture
{
public:
    explicit MenuMakeFixture(const QString& settingsText = QString())
    {
        using namespace Qt::Literals::StringLiterals;
        QVERIFY(m_dir.isValid());
        installation.programFolder = m_dir.path() + u"/program"_s;
        installation.currentLibrary = u"lib"_s;
        QVERIFY(QDir().mkpath(sourceFolder()));
        QVERIFY(QDir().mkpath(installation.toneFolder()));
        writeFile(installation.librarySettingsPath(), settingsText.toUtf8());
        addToneFile(u"SFTONE.wav"_s, 100);
        ivr::ProfileStore::shared().clear();
    }

    QString sourceFolder() const
    {
        return installation.libraryFolder(installation.currentLibrary) + QStringLiteral("/src");
    }
    QString outputFolder() const
    {
        return installation.libraryFolder(installation.currentLibrary) +
               QStringLiteral("/RAZUDUZU");
    }
    QString scratchPath(const QString& name) const { return m_dir.filePath(name); }

    // A set an earlier Make left in the output folder; returns everything() with it.
    QStringList makePreviousSet() const
    {
        writeFile(outputFolder() + QStringLiteral("/SFTONE.wav"), "an earlier tone");
        writeFile(outputFolder() + QStringLiteral("/1B%%%E%%.mp3"), "an earlier prompt");
        writeFile(outputFolder() + QStringLiteral("/Y40006AP.mp3"), QByteArray());
        return everything();
    }
    // Every byte, name and link of the temporary folder with the program folder in it.
    QStringList everything() const { return ivr::test::treeDigest(m_dir.path()); }

    void addPrompt(const QString& name, qint64 size)
    {
        writeFile(sourceFolder() + u'/' + name, QByteArray(size, 'p'));
    }
    void addToneFile(const QString& name, qint64 size)
    {
        writeFile(installation.toneFolder() + u'/' + name, QByteArray(size, 't'));
    }

    // The values a freshly opened editor shows for a library without [SYS] values.
    ivr::MenuMakeInputs inputs(const QStringList& nodeKeys) const
    {
        ivr::MenuMakeInputs inputs;
        inputs.nodeKeys = nodeKeys;
        inputs.shown.sourceFolder = sourceFolder();
        inputs.shown.outputFolder = outputFolder();
        inputs.shown.operErrCnt = 3;
        inputs.shown.ringDealMode = 0;
        inputs.shown.followMe = 0;
        inputs.shown.cuiGua = 0;
        inputs.shown.waitDialTime = 5;
        inputs.shown.holdTime = QStringLiteral("10");
        inputs.shown.noAnsTime = QStringLiteral("25");
        return inputs;
    }

    // "name size" of every file in a folder, sorted by name.
    static QStringList listing(const QString& folder)
    {
        QStringList lines;
        const QFileInfoList files =
            QDir(folder).entryInfoList(QDir::Files | QDir::Hidden, QDir::Name);
        for (const QFileInfo& file : files)
            lines.append(file.fileName() + u' ' + QString::number(file.size()));
        return lines;
    }

    static void writeFile(const QString& path, const QByteArray& bytes)
    {
        QVERIFY(QDir().mkpath(QFileInfo(path).path()));
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        QCOMPARE(file.write(bytes), bytes.size());
    }

    ivr::Installation installation;
    ivr::Settings settings{installation};

private:
    QTemporaryDir m_dir;
};
