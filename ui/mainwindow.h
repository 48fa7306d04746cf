#pragma once

#include "catalogue/catalogue.h"
#include "settings/installation.h"
#include "ui/makereport.h"

#include <QMainWindow>
#include <functional>
#include <memory>
#include <optional>

class QComboBox;
class QLabel;
class QPushButton;
class QScrollArea;
class QVBoxLayout;

namespace ivr {

class EditorWindow;

// frmMdiMain: the frame that hosts the editor of the current library, with the library list and
// the buttons that create, delete, rename, export and import libraries. It owns the catalogue
// connection.
class MainWindow : public QMainWindow
{
    Q_OBJECT
public:
    // Makes the editor window for a library type inside the given parent.
    using EditorFactory = std::function<EditorWindow*(int libraryType, Installation& installation,
                                                      QWidget* mainWindow, QWidget* parent)>;

    enum class LoadResult
    {
        Shown,
        EndProgram
    };

    // AfterFirstPaint builds the editor once the window has been painted, so that the window
    // appears before the editor's few dozen milliseconds of building. The window is sized for
    // the editor all the same.
    enum class EditorOpening
    {
        Now,
        AfterFirstPaint
    };

    explicit MainWindow(Installation& installation, EditorFactory editorFactory = {},
                        QWidget* parent = nullptr);
    ~MainWindow() override;

    // The window's loading: centres and localises it, opens the catalogue and selects the start
    // library. EndProgram when the catalogue names no listed library as current; errors are
    // shown here and leave the window open without an editor.
    LoadResult load(EditorOpening opening = EditorOpening::Now);

    EditorWindow* editor() const { return m_editor; }

protected:
    void closeEvent(QCloseEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void buildToolbar(QWidget* strip);
    void setFlowsEnabled(bool enabled);
    void fitToolbarButtons();

    void onLibraryPicked(int index);
    void onNewClicked();
    void onDelClicked();
    void onRenameClicked();
    void onExportClicked();
    void onImportClicked();
    void onImportSetClicked();

    void placeOnScreen();
    bool mayLeaveEditor();
    bool confirmDeleting(const QString& name);
    bool switchTo(const QString& name);
    void openEditor(int libraryType);
    void openPendingEditor();
    void closeEditor();
    void reopenCurrentEditor();
    void showCurrentLibrary();
    void removeListEntry(const QString& name);
    QString libraryAfterDeleting(const QString& name) const;
    void renameCurrentLibrary(const QString& newName);

    void showMakeReport(const MakeReport& report);
    void showCritical(const QString& text, const QString& title);
    QString caption() const;
    QString text(const char16_t* key) const;

    Installation& m_installation;
    EditorFactory m_editorFactory;
    std::unique_ptr<Catalogue> m_catalogue;
    EditorWindow* m_editor = nullptr;
    std::optional<int> m_pendingEditor; // the library type whose editor waits for the first paint
    QVBoxLayout* m_editorHostLayout = nullptr;
    QWidget* m_editorHost = nullptr;
    // The toolbar scrolls sideways in a window narrower than its buttons (a small screen).
    QScrollArea* m_toolScroller = nullptr;
    QWidget* m_toolStrip = nullptr;
    QLabel* m_lbRecorderName = nullptr;
    QComboBox* m_cbRecorderName = nullptr;
    QPushButton* m_cmdNew = nullptr;
    QPushButton* m_cmdDel = nullptr;
    QPushButton* m_cmdRename = nullptr;
    QPushButton* m_cmdExport = nullptr;
    QPushButton* m_cmdImport = nullptr;
    QPushButton* m_cmdImportSet = nullptr;
    QLabel* m_lbStatus = nullptr;
    QPushButton* m_cmdOpenFolder = nullptr;
    QString m_madeFolder;
};

} // namespace ivr
