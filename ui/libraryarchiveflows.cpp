/*
 * Leads the user through writing a library to a zip archive and reading one back as a new library.
 * Both functions ask for a path, remember its folder under the same picker kind, call the archive
 * code and show the result, so an import opens in the folder last used for an export and the other
 * way round. An Error thrown by the archive code ends the flow with a critical message.
 */
#include "ui/libraryarchiveflows.h"

#include "archive/libraryexport.h"
#include "archive/libraryimport.h"
#include "settings/error.h"
#include "settings/language.h"
#include "ui/dialogs.h"
#include "ui/differencelines.h"
#include "ui/lastfolders.h"

#include <QDir>
#include <QFileDialog>
#include <QFileInfo>

using namespace Qt::Literals::StringLiterals;

namespace ivr {

namespace {

// The texts come from the main window's section, so the keys used here share its numbering.
QString text(const Installation& installation, const char16_t* key)
{
    return LoadText(installation, u"frmMdiMain", QStringView(key));
}

void showCritical(QWidget* window, const QString& message, const QString& title)
{
    Dialogs::current().message(window, message, title, Dialogs::Icon::Critical);
}

} // namespace

void exportCurrentLibrary(QWidget* window, const Installation& installation,
                          const Catalogue& catalogue, const QString& title)
{
    const QString name = installation.currentLibrary;
    try {
        // Looked up before the picker opens, so a library missing from the catalogue is reported
        // before a path is asked for.
        const std::optional<int> type = catalogue.GetLibraryType(name);
        if (!type) {
            showCritical(window, text(installation, u"1101"), title);
            return;
        }
        QFileDialog picker(window);
        picker.setObjectName(u"cdgExportLibrary"_s);
        picker.setAcceptMode(QFileDialog::AcceptSave);
        picker.setNameFilter(text(installation, u"1109"));
        // A name typed without an extension gets one: backup becomes backup.zip.
        picker.setDefaultSuffix(u"zip"_s);
        picker.setDirectory(lastFolder(PickerKind::LibraryArchive));
        picker.selectFile(name + u".zip"_s);
        if (Dialogs::current().exec(&picker) != QDialog::Accepted ||
            picker.selectedFiles().isEmpty())
            return;
        const QString path = picker.selectedFiles().first();
        // Remembered before the export runs, so the folder is kept even if writing fails.
        rememberFolderOf(PickerKind::LibraryArchive, path);
        // The picker has asked before a file is replaced.
        exportLibrary(installation, name, *type, path, ExistingFile::Replace);
        Dialogs::current().message(
            window, text(installation, u"1107") + u'\n' + QDir::toNativeSeparators(path), title,
            Dialogs::Icon::Information);
    } catch (const Error& error) {
        showCritical(window, error.description(), title);
    }
}

QString importLibrary(QWidget* window, const Installation& installation, Catalogue& catalogue,
                      const QString& title)
{
    const std::optional<QString> path = Dialogs::current().openFile(
        window, lastFolder(PickerKind::LibraryArchive), text(installation, u"1109"));
    if (!path)
        return QString();
    rememberFolderOf(PickerKind::LibraryArchive, *path);
    try {
        QString name = readArchiveManifest(*path).libraryName;
        // Each answer is checked again like the manifest's name. If the manifest says A and A is
        // taken, typing B ends the loop once B is free; otherwise the box returns with B filled
        // in. Cancelling or an empty answer leaves before the import starts.
        while (libraryNameUse(installation.programFolder, catalogue, name) !=
               LibraryNameUse::Free) {
            const std::optional<QString> answer =
                Dialogs::current().inputText(window, text(installation, u"1108"), title, name);
            if (!answer || answer->isEmpty())
                return QString();
            name = *answer;
        }
        const ImportedArchive imported = importLibraryArchive(installation, catalogue, *path, name);
        // The message names the new library, then has a blank line, then the comparison lines.
        const QStringList lines = QStringList{text(installation, u"1211").arg(name), QString()} +
                                  exportedSetComparisonLines(installation, name, imported);
        Dialogs::current().message(window, lines.join(u'\n'), title, Dialogs::Icon::Information);
        return name;
    } catch (const Error& error) {
        showCritical(window, error.description(), title);
        return QString();
    }
}

} // namespace ivr
