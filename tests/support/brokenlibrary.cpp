/*
 * Damages a temporary program folder in one chosen way, either by changing files on disk or by
 * writing values through Settings. The settings passed in have to belong to the same folder, since
 * some cases touch both.
 */
#include "support/brokenlibrary.h"

#include <QDir>
#include <QFile>
#include <QTest>

using namespace Qt::Literals::StringLiterals;

namespace ivr::test {

namespace {

void removeFile(const TemporaryProgramFolder& folder, const QString& relativePath)
{
    // A failed check returns from this helper alone: the failure is recorded, but breakLibrary
    // carries on.
    QVERIFY2(QFile::remove(folder.filePath(relativePath)), qPrintable(relativePath));
}

} // namespace

void breakLibrary(const TemporaryProgramFolder& folder, const Settings& settings, Breakage breakage)
{
    switch (breakage) {
    case Breakage::MissingPrompt:
        removeFile(folder, u"Default/src/sales.mp3"_s);
        break;
    case Breakage::KeyTooLong:
        // Builds the node one level at a time: key 1 below 121, then below 1211, then below 12111,
        // which gives 121111.
        settings.AddListValue(u"121"_s, u"1"_s);
        settings.AddListValue(u"1211"_s, u"1"_s);
        settings.AddListValue(u"12111"_s, u"1"_s);
        break;
    case Breakage::HoldTimeOutOfRange:
        settings.WriteSysValue(u"HoldTime"_s, u"99999"_s);
        break;
    case Breakage::ModelIndexNoNumber:
        settings.WritePbxModel(u"x"_s);
        break;
    case Breakage::RefusedOutputFolder:
        settings.WriteFilePath(1, settings.installation().libraryFolder(u"Default"_s) + u"/src"_s);
        break;
    case Breakage::OutputFolderLink:
        // The target folder is made first so that the link leads to a real folder. If either check
        // fails, the function returns before the output path is changed.
        QVERIFY(QDir().mkpath(folder.filePath(u"elsewhere"_s)));
        QVERIFY(QFile::link(folder.filePath(u"elsewhere"_s), folder.filePath(u"linked"_s)));
        settings.WriteFilePath(1, folder.filePath(u"linked"_s));
        break;
    case Breakage::MissingTone:
        removeFile(folder, u"tone/SFTONE.wav"_s);
        break;
    case Breakage::MissingSegmentPrompt:
        settings.WriteFileNameValue(u"ogm3"_s, u"1,gone.mp3"_s);
        break;
    case Breakage::KeyValueBeyondList:
        settings.WriteFileNameValue(u"ogm0_3"_s, u"2,300"_s);
        break;
    case Breakage::Several:
        removeFile(folder, u"Default/src/sales.mp3"_s);
        removeFile(folder, u"Default/src/night.mp3"_s);
        settings.WriteSysValue(u"HoldTime"_s, u"99999"_s);
        break;
    }
}

} // namespace ivr::test
