#include "ui/mainwindow.h"

#include "catalogue/librarychoice.h"
#include "catalogue/librarycreation.h"
#include "catalogue/libraryfolders.h"
#include "catalogue/libraryname.h"
#include "settings/error.h"
#include "settings/language.h"
#include "ui/dialogs.h"
#include "ui/differencelines.h"
#include "ui/editorwindow.h"
#include "ui/lastfolders.h"
#include "ui/libraryarchiveflows.h"
#include "ui/localizeform.h"
#include "ui/mnemonics.h"
#include "ui/newlibrarydialog.h"
#include "voiceset/segmentmake.h"
#include "voiceset/voicesetimport.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QDesktopServices>
#include <QDir>
#include <QGuiApplication>
#include <QLabel>
#include <QPushButton>
#include <QResizeEvent>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QSignalBlocker>
#include <QStatusBar>
#include <QStyle>
#include <QUrl>
#include <QVBoxLayout>
#include <algorithm>
#include <utility>

using namespace Qt::Literals::StringLiterals;

namespace ivr {

namespace {

// Sizes and positions are laid out in twips, 15 to a pixel at 96 dpi.
constexpr int twips(int value)
{
    return value / 15;
}

constexpr int toolbarHeight()
{
    return twips(650);
}

int findLibrary(const QComboBox* list, const QString& name)
{
    return list->findText(name, Qt::MatchExactly | Qt::MatchCaseSensitive);
}

} // namespace

MainWindow::MainWindow(Installation& installation, EditorFactory editorFactory, QWidget* parent)
    : QMainWindow(parent), m_installation(installation),
      m_editorFactory(editorFactory ? std::move(editorFactory) : EditorFactory(createEditorWindow))
{
    setObjectName(u"frmMdiMain"_s);
    setWindowTitle(u"MDIForm1"_s);
    resize(twips(14760), twips(10410));

    auto* client = new QWidget(this);
    client->setObjectName(u"clientArea"_s);
    auto* clientLayout = new QVBoxLayout(client);
    clientLayout->setContentsMargins(0, 0, 0, 0);
    clientLayout->setSpacing(0);

    m_toolScroller = new QScrollArea(client);
    m_toolScroller->setObjectName(u"toolScroller"_s);
    m_toolScroller->setFrameShape(QFrame::NoFrame);
    m_toolScroller->setFocusPolicy(Qt::NoFocus);
    m_toolScroller->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_toolScroller->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    m_toolStrip = new QWidget(m_toolScroller);
    m_toolStrip->setObjectName(u"picMainTool"_s);
    buildToolbar(m_toolStrip);
    // The toolbar has grown past the form's width; the window opens wide enough to show it all
    // where the screen has the room.
    m_toolStrip->setFixedSize(m_cmdImportSet->geometry().right() + twips(100), toolbarHeight());
    m_toolScroller->setWidget(m_toolStrip);
    m_toolScroller->setFixedHeight(toolbarHeight());
    clientLayout->addWidget(m_toolScroller);
    resize(std::max(width(), m_toolStrip->width()), height());

    m_editorHost = new QWidget(client);
    m_editorHost->setObjectName(u"editorHost"_s);
    m_editorHostLayout = new QVBoxLayout(m_editorHost);
    m_editorHostLayout->setContentsMargins(0, 0, 0, 0);
    // An editor taller or wider than the window (a small screen, a large font) scrolls instead
    // of being cut off or making the window grow past the screen.
    auto* scroller = new QScrollArea(client);
    scroller->setObjectName(u"editorScroller"_s);
    scroller->setFrameShape(QFrame::NoFrame);
    scroller->setFocusPolicy(Qt::NoFocus); // Tab goes from the toolbar into the editor
    scroller->setWidgetResizable(true);
    scroller->setWidget(m_editorHost);
    clientLayout->addWidget(scroller, 1);
    setCentralWidget(client);

    // The last action's result, with a way to the folder Make wrote.
    m_lbStatus = new QLabel(statusBar());
    m_lbStatus->setObjectName(u"lbStatus"_s);
    statusBar()->addWidget(m_lbStatus, 1);
    m_cmdOpenFolder = new QPushButton(statusBar());
    m_cmdOpenFolder->setObjectName(u"cmdOpenFolder"_s);
    m_cmdOpenFolder->hide();
    statusBar()->addPermanentWidget(m_cmdOpenFolder);
    connect(m_cmdOpenFolder, &QPushButton::clicked, this,
            [this] { QDesktopServices::openUrl(QUrl::fromLocalFile(m_madeFolder)); });
    setFlowsEnabled(false);
}

MainWindow::~MainWindow() = default;

void MainWindow::buildToolbar(QWidget* strip)
{
    m_lbRecorderName = new QLabel(u"1000=当前语音库"_s, strip);
    m_lbRecorderName->setObjectName(u"lbRecorderName"_s);
    m_lbRecorderName->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    m_lbRecorderName->setGeometry(twips(100), twips(135), twips(2500), twips(330));

    m_cbRecorderName = new QComboBox(strip);
    m_cbRecorderName->setObjectName(u"cbRecorderName"_s);
    m_cbRecorderName->setGeometry(twips(2700), twips(135), twips(2500), twips(330));

    const auto makeButton = [strip](const QString& name, const QString& caption, int left) {
        auto* button = new QPushButton(caption, strip);
        button->setObjectName(name);
        button->setGeometry(twips(left), twips(120), twips(1500), twips(375));
        return button;
    };
    m_cmdNew = makeButton(u"cmdNew"_s, u"1001=新建语音库"_s, 5300);
    m_cmdDel = makeButton(u"cmdDel"_s, u"1002=删除语音库"_s, 6900);
    m_cmdRename = makeButton(u"cmdRename"_s, u"1003=重命令语音库"_s, 8500);
    m_cmdExport = makeButton(u"cmdExport"_s, u"1004=导出语音库"_s, 10100);
    m_cmdImport = makeButton(u"cmdImport"_s, u"1005=导入语音库"_s, 11700);
    m_cmdImportSet = makeButton(u"cmdImportSet"_s, u"1200=从语音文件导入新语音库..."_s, 13300);
    m_cmdImportSet->setFixedWidth(twips(3000));

    connect(m_cbRecorderName, &QComboBox::activated, this, &MainWindow::onLibraryPicked);
    connect(m_cmdNew, &QPushButton::clicked, this, &MainWindow::onNewClicked);
    connect(m_cmdDel, &QPushButton::clicked, this, &MainWindow::onDelClicked);
    connect(m_cmdRename, &QPushButton::clicked, this, &MainWindow::onRenameClicked);
    connect(m_cmdExport, &QPushButton::clicked, this, &MainWindow::onExportClicked);
    connect(m_cmdImportSet, &QPushButton::clicked, this, &MainWindow::onImportSetClicked);
    connect(m_cmdImport, &QPushButton::clicked, this, &MainWindow::onImportClicked);
}

// The form's buttons are as wide as an English caption needs; a longer one (a Chinese caption
// with its letter) widens its button and moves the ones after it.
void MainWindow::fitToolbarButtons()
{
    int left = m_cmdNew->x();
    for (QPushButton* button :
         {m_cmdNew, m_cmdDel, m_cmdRename, m_cmdExport, m_cmdImport, m_cmdImportSet}) {
        button->setFixedWidth(std::max(button->width(), button->sizeHint().width()));
        button->move(left, button->y());
        left += button->width() + twips(100);
    }
    m_toolStrip->setFixedSize(left, toolbarHeight());
    resize(std::max(width(), m_toolStrip->width()), height());
}

void MainWindow::setFlowsEnabled(bool enabled)
{
    for (QWidget* control :
         {static_cast<QWidget*>(m_cbRecorderName), static_cast<QWidget*>(m_cmdNew),
          static_cast<QWidget*>(m_cmdDel), static_cast<QWidget*>(m_cmdRename),
          static_cast<QWidget*>(m_cmdExport), static_cast<QWidget*>(m_cmdImport),
          static_cast<QWidget*>(m_cmdImportSet)})
        control->setEnabled(enabled);
}

MainWindow::LoadResult MainWindow::load(EditorOpening opening)
{
    LocalizeForm(m_installation, this);
    fitToolbarButtons();
    try {
        m_catalogue = std::make_unique<Catalogue>(m_installation.cataloguePath());
        setFlowsEnabled(true);
        m_cbRecorderName->clear();
        const QList<LibraryEntry> libraries = m_catalogue->ListLibraries();
        for (const LibraryEntry& library : libraries)
            m_cbRecorderName->addItem(library.name);
        const std::optional<int> type = SelectStartLibrary(*m_catalogue, libraries, m_installation);
        if (!type)
            return LoadResult::EndProgram;
        showCurrentLibrary();
        if (opening == EditorOpening::Now)
            openEditor(*type);
        else
            m_pendingEditor = type;
    } catch (const Error& error) {
        showCritical(error.description(), caption());
    }
    placeOnScreen();
    return LoadResult::Shown;
}

void MainWindow::placeOnScreen()
{
    const QScreen* screen = QGuiApplication::primaryScreen();
    if (!screen)
        return;
    const QRect available = screen->availableGeometry();
    // As tall as the first editor needs, if the screen has the room (the frame and title bar are
    // not part of the height); a later editor scrolls rather than making the window grow by
    // itself. An editor still to be built is asked for by its type, so that the window keeps
    // its size when the editor arrives.
    const std::optional<int> editorHeight =
        m_editor          ? std::optional<int>(m_editor->minimumHeight())
        : m_pendingEditor ? std::optional<int>(editorMinimumHeight(*m_pendingEditor))
                          : std::nullopt;
    const int titleBar = style()->pixelMetric(QStyle::PM_TitleBarHeight);
    if (editorHeight) {
        const int needed = toolbarHeight() + *editorHeight + statusBar()->sizeHint().height();
        resize(width(),
               std::clamp(needed, height(), std::max(height(), available.height() - 3 * titleBar)));
    }
    // Never larger than the screen: on a small one the toolbar and the editor scroll instead.
    resize(std::min(width(), available.width()), std::min(height(), available.height() - titleBar));
    move(available.left() + std::max(0, (available.width() - width()) / 2),
         available.top() + std::max(0, (available.height() - titleBar - height()) / 2));
}

void MainWindow::closeEvent(QCloseEvent* event)
{
    if (!mayLeaveEditor()) {
        event->ignore();
        return;
    }
    closeEditor();
    event->accept();
}

void MainWindow::onLibraryPicked(int index)
{
    if (!mayLeaveEditor()) {
        showCurrentLibrary();
        return;
    }
    switchTo(m_cbRecorderName->itemText(index));
}

// Before anything closes or replaces the editor.
bool MainWindow::mayLeaveEditor()
{
    return !m_editor || m_editor->settleUnsavedChanges(m_installation);
}

bool MainWindow::confirmDeleting(const QString& name)
{
    enum Button
    {
        Yes,
        No
    };
    const QString folder = QDir::toNativeSeparators(m_installation.libraryFolder(name));
    const int files = libraryFileCount(m_installation.programFolder, name);
    const int answer = Dialogs::current().choose(
        this, text(u"1154").arg(name, folder, QString::number(files)),
        withoutMnemonic(m_cmdDel->text()), {text(u"1155"), text(u"1156")}, No, No);
    return answer == Yes;
}

bool MainWindow::switchTo(const QString& name)
{
    const QString previous = m_installation.currentLibrary;
    try {
        const SwitchOutcome outcome = SwitchLibrary(
            *m_catalogue, m_installation, name, [this] { closeEditor(); },
            [this](int libraryType) { openEditor(libraryType); });
        if (outcome == SwitchOutcome::NotInCatalogue)
            showCritical(text(u"1101"), caption());
    } catch (const Error& error) {
        showCritical(error.description(), caption());
    }
    showCurrentLibrary();
    // A switch that failed before the library changed gives the library being left its editor
    // back; an editor of the new library that failed to open is not retried.
    if (m_installation.currentLibrary == previous)
        reopenCurrentEditor();
    return m_installation.currentLibrary == name;
}

void MainWindow::resizeEvent(QResizeEvent* event)
{
    QMainWindow::resizeEvent(event);
    // Room for the scroll bar only while the buttons do not fit.
    const bool scrolls = centralWidget()->width() < m_toolStrip->width();
    m_toolScroller->setFixedHeight(
        toolbarHeight() +
        (scrolls ? m_toolScroller->horizontalScrollBar()->sizeHint().height() : 0));
}

void MainWindow::paintEvent(QPaintEvent* event)
{
    QMainWindow::paintEvent(event);
    // After this paint has reached the screen.
    if (m_pendingEditor)
        QMetaObject::invokeMethod(this, &MainWindow::openPendingEditor, Qt::QueuedConnection);
}

void MainWindow::openPendingEditor()
{
    if (const std::optional<int> type = std::exchange(m_pendingEditor, std::nullopt))
        openEditor(*type);
}

void MainWindow::openEditor(int libraryType)
{
    // A library picked before the start library's editor was built replaces it.
    m_pendingEditor.reset();
    // No editor and no Make for a library whose folders would lie outside the program folder.
    const QString refusal =
        libraryRefusal(m_installation.programFolder, m_installation.currentLibrary);
    if (!refusal.isEmpty()) {
        showCritical(text(u"1106") + u"\n\n"_s + refusal, windowTitle());
        return;
    }
    m_editor = m_editorFactory(libraryType, m_installation, this, m_editorHost);
    m_editorHostLayout->addWidget(m_editor);
    // A restored settings file is loaded afresh, as a switch to the library would.
    connect(m_editor, &EditorWindow::libraryReplaced, this, [this] {
        closeEditor();
        reopenCurrentEditor();
    });
    setWindowModified(m_editor->hasUnsavedChanges());
    connect(m_editor, &EditorWindow::unsavedChangesChanged, this, &QWidget::setWindowModified);
    connect(m_editor, &EditorWindow::made, this, &MainWindow::showMakeReport);
    // Shown first: the buttons of an editor still hidden count as those of a closed one.
    m_editor->show();
    assignButtonMnemonics(this);
}

void MainWindow::closeEditor()
{
    m_pendingEditor.reset();
    // What the status line says belongs to the library being left.
    m_lbStatus->clear();
    m_cmdOpenFolder->hide();
    m_madeFolder.clear();
    if (!m_editor)
        return;
    EditorWindow* editor = std::exchange(m_editor, nullptr);
    disconnect(editor, &EditorWindow::unsavedChangesChanged, this, nullptr);
    setWindowModified(false);
    editor->QueryUnload();
    editor->hide();
    // The editor may be closing from one of its own handlers (its Exit button).
    editor->deleteLater();
}

void MainWindow::reopenCurrentEditor()
{
    if (m_editor || !m_catalogue || m_installation.currentLibrary.isEmpty())
        return;
    try {
        if (const std::optional<int> type =
                m_catalogue->GetLibraryType(m_installation.currentLibrary))
            openEditor(*type);
    } catch (const Error& error) {
        showCritical(error.description(), caption());
    }
}

void MainWindow::showCurrentLibrary()
{
    const QSignalBlocker blocker(m_cbRecorderName);
    m_cbRecorderName->setCurrentIndex(findLibrary(m_cbRecorderName, m_installation.currentLibrary));
}

void MainWindow::removeListEntry(const QString& name)
{
    const int index = findLibrary(m_cbRecorderName, name);
    if (index >= 0) {
        const QSignalBlocker blocker(m_cbRecorderName);
        m_cbRecorderName->removeItem(index);
    }
    showCurrentLibrary();
}

void MainWindow::onNewClicked()
{
    NewLibraryDialog dialog(m_installation, this);
    Dialogs::current().exec(&dialog);
    const QString name = dialog.newLibraryName();
    if (name.isEmpty() || !mayLeaveEditor())
        return;
    try {
        createLibrary(m_installation, *m_catalogue, name, dialog.modelIndex());
    } catch (const Error& error) {
        showCritical(error.description(), withoutMnemonic(m_cmdNew->text()));
        return;
    }
    m_cbRecorderName->addItem(name);
    switchTo(name);
}

// The library that becomes current when one is deleted: the default library, followed under its
// new name when it was renamed during this run, else any other listed library.
QString MainWindow::libraryAfterDeleting(const QString& name) const
{
    const auto usable = [this, &name](const QString& candidate) {
        return !candidate.isEmpty() && candidate != name &&
               findLibrary(m_cbRecorderName, candidate) >= 0;
    };
    if (usable(m_installation.defaultLibrary))
        return m_installation.defaultLibrary;
    const QString catalogueDefault = defaultLibraryOf(m_catalogue->ListLibraries());
    if (usable(catalogueDefault))
        return catalogueDefault;
    for (int i = 0; i < m_cbRecorderName->count(); ++i) {
        if (usable(m_cbRecorderName->itemText(i)))
            return m_cbRecorderName->itemText(i);
    }
    return QString();
}

void MainWindow::onDelClicked()
{
    const QString name = m_cbRecorderName->currentText();
    const QString& programFolder = m_installation.programFolder;
    try {
        const std::optional<int> type = m_catalogue->GetLibraryType(name);
        if (!type) {
            showCritical(text(u"1101"), caption());
            return;
        }
        if (*type == Default || *type == MultiSegment) {
            showCritical(text(u"1100"), withoutMnemonic(m_cmdDel->text()));
            return;
        }
        if (existsInProgramFolder(programFolder, name) && !isLibraryFolder(programFolder, name)) {
            showCritical(text(u"1105"), caption());
            return;
        }
        const QString next = libraryAfterDeleting(name);
        if (next.isEmpty()) {
            showCritical(text(u"1100"), withoutMnemonic(m_cmdDel->text()));
            return;
        }
        if (!confirmDeleting(name) || !mayLeaveEditor())
            return;
        if (!switchTo(next))
            return;
        const int index = findLibrary(m_cbRecorderName, name);
        removeListEntry(name);
        try {
            deleteLibraryFolder(programFolder, name);
        } catch (const Error&) {
            // Nothing was deleted: the library stays listed where it was.
            m_cbRecorderName->insertItem(index, name);
            showCurrentLibrary();
            throw;
        }
        m_catalogue->RemoveLibrary(name);
    } catch (const Error& error) {
        showCritical(error.description(), caption());
    }
}

void MainWindow::onRenameClicked()
{
    // Asked before the name is typed, not after: the rename reopens the editor.
    if (!mayLeaveEditor())
        return;
    // The current name to start from: most renames change a part of it.
    const std::optional<QString> answer = Dialogs::current().inputText(
        this, text(u"1102"), withoutMnemonic(m_cmdRename->text()), m_installation.currentLibrary);
    if (!answer || answer->isEmpty() || *answer == m_installation.currentLibrary)
        return;
    const QString& programFolder = m_installation.programFolder;
    if (!isValidLibraryName(*answer)) {
        showCritical(text(u"1104"), withoutMnemonic(m_cmdRename->text()));
        return;
    }
    if (existsInProgramFolder(programFolder, *answer)) {
        showCritical(text(u"1103"), withoutMnemonic(m_cmdRename->text()));
        return;
    }
    if (!isLibraryFolder(programFolder, m_installation.currentLibrary)) {
        showCritical(text(u"1105"), caption());
        return;
    }
    renameCurrentLibrary(*answer);
}

void MainWindow::onImportSetClicked()
{
    if (!mayLeaveEditor())
        return;
    const QString folder = Dialogs::current().pickFolder(this, lastFolder(PickerKind::VoiceSet));
    if (folder.isEmpty())
        return;
    rememberFolderOf(PickerKind::VoiceSet, folder, true);
    const std::optional<QString> name = Dialogs::current().inputText(
        this, text(u"1201"), withoutMnemonic(m_cmdImportSet->text()), QString());
    if (!name || name->isEmpty())
        return;
    if (!isValidLibraryName(*name)) {
        showCritical(text(u"1104"), withoutMnemonic(m_cmdImportSet->text()));
        return;
    }
    ImportReport report;
    try {
        report = importVoiceSet(m_installation, folder, *name, std::nullopt);
    } catch (const Error& error) {
        showCritical(error.description(), withoutMnemonic(m_cmdImportSet->text()));
        return;
    }
    QStringList lines{text(u"1202").arg(report.imported.size())};
    const auto addNotes = [&](const QString& heading, const QList<DecodeNote>& notes) {
        if (notes.isEmpty())
            return;
        lines << QString() << heading;
        for (const DecodeNote& note : notes)
            lines << noteLine(m_installation, note);
    };
    addNotes(text(u"1203"), report.notImported);
    addNotes(text(u"1204"), report.notes);
    if (report.compared)
        lines << QString() << text(report.differences.isEmpty() ? u"1205" : u"1206")
              << differenceLines(importDifferenceWords(m_installation), report.differences);
    Dialogs::current().message(this, lines.join(u'\n'), withoutMnemonic(m_cmdImportSet->text()),
                               report.notImported.isEmpty() ? Dialogs::Icon::Information
                                                            : Dialogs::Icon::Critical);
    m_cbRecorderName->addItem(*name);
    switchTo(*name);
}

void MainWindow::renameCurrentLibrary(const QString& newName)
{
    const QString oldName = m_installation.currentLibrary;
    const QString& programFolder = m_installation.programFolder;
    // A pending edit of the editor goes into the folder before it moves, and moves with it.
    closeEditor();
    try {
        renameLibraryFolder(programFolder, oldName, newName);
        try {
            m_catalogue->RenameLibrary(oldName, newName);
        } catch (const Error&) {
            // Folder and catalogue must keep naming the same library.
            renameLibraryFolder(programFolder, newName, oldName);
            throw;
        }
    } catch (const Error& error) {
        showCritical(error.description(), caption());
        reopenCurrentEditor();
        return;
    }
    removeListEntry(oldName);
    m_cbRecorderName->addItem(newName);
    switchTo(newName);
}

void MainWindow::onExportClicked()
{
    // The archive holds what the library stores: what the editor shows is settled first.
    if (!mayLeaveEditor())
        return;
    exportCurrentLibrary(this, m_installation, *m_catalogue, withoutMnemonic(m_cmdExport->text()));
}

void MainWindow::onImportClicked()
{
    if (!mayLeaveEditor())
        return;
    const QString name =
        importLibrary(this, m_installation, *m_catalogue, withoutMnemonic(m_cmdImport->text()));
    if (name.isEmpty())
        return;
    m_cbRecorderName->addItem(name);
    switchTo(name);
}

void MainWindow::showMakeReport(const MakeReport& report)
{
    m_madeFolder = report.folder;
    m_lbStatus->setText(text(u"1157").arg(
        QDir::toNativeSeparators(report.folder), QString::number(report.files),
        megabytesText(report.bytes), QString::number(report.milliseconds / 1000.0, 'f', 1)));
    m_cmdOpenFolder->setText(text(u"1158"));
    m_cmdOpenFolder->show();
}

void MainWindow::showCritical(const QString& text, const QString& title)
{
    Dialogs::current().message(this, text, title, Dialogs::Icon::Critical);
}

// The window's caption as shown, without the placeholder of the unsaved-changes marker.
QString MainWindow::caption() const
{
    return windowTitle().remove(u"[*]"_s);
}

QString MainWindow::text(const char16_t* key) const
{
    return LoadText(m_installation, u"frmMdiMain", QStringView(key));
}

} // namespace ivr
