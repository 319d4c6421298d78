#pragma once

#include "core/paths/path.h"
#include "core/paths/textsearchparams.h"
#include "gui/viewers/filewatcher.h"

#include <QMainWindow>
#include <QPointer>

class QMenu;
class QPlainTextEdit;

namespace OB {

class Action;
class FindAndReplaceTextWidget;
class LineLabel;
class LinePushButton;
class MultilineLabel;
class TextEditor;

// A top-level window that shows a file as text or bytes.
class FileViewerWindow : public QMainWindow
{
    Q_OBJECT

public:
    FileViewerWindow();

    // False, after the window's own message, when the file cannot be shown.
    // As text also when it does not look like text: asked for to edit it.
    bool openFile(const Path& file, bool asText = false);
    Path filePath() const;
    // Fills the find bar with the parameters and searches.
    void useSearch(const TextSearchParams& params);

    bool isTextMode() const { return m_textMode; }
    QWidget* currentView() const { return m_currentView; }
    FindAndReplaceTextWidget* findBar() const { return m_findBar; }
    const FileWatcher& fileWatcher() const { return m_fileWatcher; }

protected:
    void closeEvent(QCloseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    QPlainTextEdit* textEditor() const;
    void undoEdit();
    void redoEdit();
    void setWrapLines(bool on);
    void showFindAndReplacePanel();
    void hideFindAndReplacePanel();
    void toggleFindAndReplacePanel();
    void onFileChanged();
    void onFileRemoved();
    void updateViewModeAction();
    void updateCurrentPosition();
    void goToLine();
    void updateWindowTitle();
    void openWith();
    void updateStatusBar();
    void retranslate();
    void loadFile();
    void changeViewMode();
    bool saveText();
    // Whether a save may write over the file: it is as the window loaded it,
    // or the user chose to overwrite the change. A reload the user chose
    // drops the edits.
    bool mayOverwriteFile();
    // Save, drop or keep the unsaved edits before they would go; false when
    // they stay (cancelled, or the save failed).
    bool settleUnsavedEdits();
    void updateNotice(TextEditor* editor);

    Path m_filePath;
    FileWatcher m_fileWatcher;
    // The file as the shown text was read from it or last saved to it.
    FileSystem::Stamp m_loadedStamp;
    QWidget* m_viewContainer;
    QPointer<QWidget> m_currentView;
    QWidget* m_statusRow;
    // Why the text is shown read-only.
    QWidget* m_noticeRow;
    MultilineLabel* m_noticeLabel;
    LinePushButton* m_editAnywayButton;
    LineLabel* m_sizeLabel;
    LineLabel* m_lineLabel;
    LineLabel* m_columnLabel;
    LineLabel* m_modifiedLabel;
    Action* m_viewModeAction;
    Action* m_wrapLinesAction;
    Action* m_undoAction;
    Action* m_redoAction;
    Action* m_findAndReplaceAction;
    Action* m_goToLineAction;
    Action* m_openWithAction;
    Action* m_saveAction;
    Action* m_closeAction;
    QMenu* m_fileMenu;
    QMenu* m_editMenu;
    QMenu* m_optionsMenu;
    FindAndReplaceTextWidget* m_findBar;
    bool m_textMode = false;
};

}
