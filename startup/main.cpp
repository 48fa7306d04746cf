#include "settings/error.h"
#include "settings/installation.h"
#include "settings/language.h"
#include "settings/programfolderchoice.h"
#include "startup/informationrequest.h"
#include "ui/dialogs.h"
#include "ui/mainwindow.h"

#include <QApplication>
#include <QLibraryInfo>
#include <QTranslator>
#include <exception>

using namespace Qt::Literals::StringLiterals;

namespace ivr {

namespace {

QString errorDescription(const std::exception& error)
{
    if (const auto* ivrError = dynamic_cast<const Error*>(&error))
        return ivrError->description();
    return QString::fromLocal8Bit(error.what());
}

// The buttons of Qt's own boxes (OK, Cancel) speak the same language as the rest of the window.
void installQtTranslation(QApplication& application, QTranslator& translator, int languageIndex)
{
    const QString localeName = languageIndex == 1   ? u"zh_CN"_s
                               : languageIndex == 2 ? u"zh_TW"_s
                                                    : QString();
    if (localeName.isEmpty())
        return;
    if (translator.load(u"qtbase_"_s + localeName,
                        QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        application.installTranslator(&translator);
}

// Qt provides the tree view, tab strip, file dialogs, file system, database and media playback
// that the windows rely on, so what has to be in place before the main window opens is the
// program's data: an installed program's user gets a program folder of their own.
int Main(QApplication& application)
{
    const QString executableFolder = QCoreApplication::applicationDirPath();
    Installation installation;
    // Where the language files are even when the user's folder cannot be set up, for the box.
    installation.programFolder = deliveredDataFolder(executableFolder);
    QTranslator qtTranslator;
    try {
        installation.languageIndex = DetectLanguage(systemLocaleId());
        installQtTranslation(application, qtTranslator, installation.languageIndex);
        DeliveryNotes notes;
        installation.programFolder = chooseProgramFolder(executableFolder, &notes);
        if (const QList<LanguageText> texts = deliveryNoteTexts(notes, installation.programFolder);
            !texts.isEmpty()) {
            QStringList lines;
            for (const LanguageText& text : texts)
                lines << textIn(installation, text);
            Dialogs::current().message(nullptr, lines.join(u"\n\n"_s),
                                       LoadText(installation, u"public", u"1000"),
                                       Dialogs::Icon::Information);
        }
        MainWindow mainWindow(installation);
        if (mainWindow.load(MainWindow::EditorOpening::AfterFirstPaint) ==
            MainWindow::LoadResult::EndProgram)
            return 0;
        mainWindow.show();
        return application.exec();
    } catch (const std::exception& error) {
        Dialogs::current().message(nullptr, errorDescription(error),
                                   LoadText(installation, u"public", u"1000"),
                                   Dialogs::Icon::Critical);
        return 1;
    }
}

} // namespace

} // namespace ivr

int main(int argc, char* argv[])
{
    if (const std::optional<int> status = ivr::answerInformationRequest(argc, argv))
        return *status;
    QApplication application(argc, argv);
    return ivr::Main(application);
}
