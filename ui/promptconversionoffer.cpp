/*
 * Converts audio files to MP3 for the user, either one picked file after a question or a whole
 * source folder with a progress dialog. Both ways take the encoding from the installation's
 * settings and leave naming and conversion to the audio functions. An Error from reading the
 * encoding or from converting a picked file ends in a message box; failures within a folder run
 * are collected and shown together at the end.
 */
#include "ui/promptconversionoffer.h"

#include "audio/mp3encoder.h"
#include "audio/promptconversion.h"
#include "settings/error.h"
#include "settings/language.h"
#include "ui/busypointer.h"
#include "ui/dialogs.h"

#include <QApplication>
#include <QFileInfo>
#include <QProgressDialog>

using namespace Qt::Literals::StringLiterals;

namespace ivr {

namespace {

QString convertText(const Installation& installation, int key)
{
    return LoadText(installation, u"frmConvert", QString::number(key));
}

} // namespace

std::optional<QString> offerPromptConversion(QWidget* parent, const Installation& installation,
                                             const QString& pickedPath, const QString& sourceFolder)
{
    const QString title = convertText(installation, 1000);
    // The MP3 goes beside what is there under a free name: a file of the same name may be the
    // real recording.
    const QString output = unusedConvertedPath(pickedPath, sourceFolder);
    // An empty path means that no free name was found. The message names the recording without its
    // last suffix, so "greeting.wav" appears as "greeting".
    if (output.isEmpty()) {
        Dialogs::current().message(
            parent, convertText(installation, 2002).arg(QFileInfo(pickedPath).completeBaseName()),
            title, Dialogs::Icon::Critical);
        return std::nullopt;
    }
    // The output name is settled before the question, so that the question can show the name the
    // file will get.
    const QString name = QFileInfo(output).fileName();
    // Yes by default: the user picked the recording to use it.
    enum Button
    {
        Yes,
        No
    };
    const auto answer = [&installation](QStringView key) {
        return LoadText(installation, u"frmMdiMain", key);
    };
    // The enum values are positions in the answer list, so their order must match it. Any result
    // other than Yes counts as a refusal, and nothing has been written by then.
    if (Dialogs::current().choose(
            parent, convertText(installation, 2001).arg(QFileInfo(pickedPath).fileName(), name),
            title, {answer(u"1155"), answer(u"1156")}, Yes, No) != Yes)
        return std::nullopt;
    // The busy pointer lives inside the try block and is gone before the catch block opens its
    // message box.
    try {
        BusyPointer busy;
        convertToMp3(pickedPath, output, promptEncoding(installation));
        // Returns the bare file name, without the folder.
        return name;
    } catch (const Error& error) {
        Dialogs::current().message(parent, errorText(installation, error), title,
                                   Dialogs::Icon::Critical);
        return std::nullopt;
    }
}

void convertSourceFolder(QWidget* parent, const Installation& installation,
                         const QString& sourceFolder)
{
    const QString title = convertText(installation, 1002);
    const QStringList files = filesToConvert(sourceFolder);
    if (files.isEmpty()) {
        Dialogs::current().message(parent, convertText(installation, 2005), title,
                                   Dialogs::Icon::Information);
        return;
    }
    Mp3Encoding encoding;
    // Read once before the progress dialog exists, so an unusable setting gives one message and no
    // file is started.
    try {
        encoding = promptEncoding(installation);
    } catch (const Error& error) {
        Dialogs::current().message(parent, errorText(installation, error), title,
                                   Dialogs::Icon::Critical);
        return;
    }
    QProgressDialog progress(parent);
    progress.setObjectName(u"dlgConvertProgress"_s);
    progress.setWindowTitle(title);
    progress.setCancelButtonText(convertText(installation, 1003));
    progress.setWindowModality(Qt::WindowModal);
    // Shows the dialog at once; by default Qt waits a few seconds. Closing and resetting by itself
    // are switched off, so the dialog stays until close() below.
    progress.setMinimumDuration(0);
    progress.setAutoClose(false);
    progress.setAutoReset(false);
    // Called with a zero-based index, so index 0 of 12 is shown as 1 and 12. Events are processed
    // here because the conversion keeps the event loop from running: without that, the dialog
    // would not repaint and a click on Cancel would not arrive. Returning false asks for the run
    // to stop.
    const FolderConversion result =
        convertFiles(files, sourceFolder, encoding, [&](int index, int count, const QString& name) {
            progress.setMaximum(count);
            progress.setValue(index);
            progress.setLabelText(
                convertText(installation, 1001)
                    .arg(QString::number(index + 1), QString::number(count), name));
            QApplication::processEvents();
            return !progress.wasCanceled();
        });
    progress.close();
    QString report = convertText(installation, 2003).arg(result.converted);
    // Failed files count as handled: 3 converted and 1 failed out of 10 give 4 of 10. This line
    // goes before the number converted.
    if (result.cancelled) {
        const qsizetype handled = result.converted + result.failures.size();
        report = convertText(installation, 2006)
                     .arg(QString::number(handled), QString::number(files.size())) +
                 u'\n' + report;
    }
    // One failure is enough to turn the report into an error message, even when other files were
    // converted.
    if (!result.failures.isEmpty()) {
        report += u"\n\n"_s + convertText(installation, 2004);
        for (const LanguageText& failure : result.failures)
            report += u'\n' + textIn(installation, failure);
    }
    Dialogs::current().message(parent, report, title,
                               result.failures.isEmpty() ? Dialogs::Icon::Information
                                                         : Dialogs::Icon::Critical);
}

} // namespace ivr
