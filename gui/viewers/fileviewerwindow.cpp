/*
 * Shows one file in a window, either in a text editor that can save or in a hex view. openFile
 * picks the mode and loadFile builds a fresh view for it; changing the mode or reloading runs
 * loadFile again, so per-view state is set up there. Whatever would drop the text first goes
 * through settleUnsavedEdits, which may lead to saveText and its check for changes from outside.
 * That check compares the file's stamp with m_loadedStamp, which has to be renewed after each load
 * and each save of the window's own.
 */
#include "gui/viewers/fileviewerwindow.h"

#include "core/paths/filenamecodec.h"
#include "core/paths/filesystem.h"
#include "core/paths/filetype.h"
#include "core/paths/texts.h"
#include "core/paths/textsearchparams.h"
#include "core/services/commands.h"
#include "core/services/corepreferences.h"
#include "core/services/translator.h"
#include "gui/foundation/action.h"
#include "gui/foundation/helpmanager.h"
#include "gui/foundation/linelabel.h"
#include "gui/foundation/linepushbutton.h"
#include "gui/foundation/multilinelabel.h"
#include "gui/foundation/preferences.h"
#include "gui/foundation/scopedcursoroverride.h"
#include "gui/foundation/shortcutmanager.h"
#include "gui/foundation/spacing.h"
#include "gui/foundation/toolbar.h"
#include "gui/foundation/widgetutils.h"
#include "gui/foundation/windowstatepersistor.h"
#include "gui/operations/operations.h"
#include "gui/viewers/findandreplacetextwidget.h"
#include "gui/viewers/hexview.h"
#include "gui/viewers/texteditor.h"

#include <QCoreApplication>
#include <QCloseEvent>
#include <QKeyEvent>
#include <QInputDialog>
#include <QMenuBar>
#include <QMessageBox>
#include <QTextBlock>
#include <QVBoxLayout>

namespace OB {

namespace {

// An empty file counts as text without asking for its type, so that it opens in the editor. Types
// derived from plain text count as well.
bool isTextFile(const Path& path, qint64 size)
{
    // Sniffed through the codec: a name that is not UTF-8 is this file's.
    return size == 0 || FileType::of(path.toString()).inherits(QStringLiteral("text/plain"));
}

// Leaves out the spacer item altogether when the spacing is zero.
void addSpacing(QBoxLayout* layout, int spacing)
{
    if (spacing > 0)
        layout->addSpacing(spacing);
}

}

// Builds the parts that outlive a single view: menus, tool bar, find bar, notice row and status
// row. The view itself comes with loadFile. The labels take their rows as parents, so the rows
// have to be declared before them in the class, as members are constructed in that order.
FileViewerWindow::FileViewerWindow()
    : m_fileWatcher(this),
      m_viewContainer(new QWidget(this)),
      m_statusRow(new QWidget(this)),
      m_noticeRow(new QWidget(this)),
      m_noticeLabel(new MultilineLabel(m_noticeRow)),
      m_editAnywayButton(new LinePushButton(m_noticeRow)),
      m_sizeLabel(new LineLabel(m_statusRow)),
      m_lineLabel(new LineLabel(m_statusRow)),
      m_columnLabel(new LineLabel(m_statusRow)),
      m_modifiedLabel(new LineLabel(m_statusRow)),
      m_findBar(new FindAndReplaceTextWidget(this))
{
    m_findBar->hide();
    auto* containerLayout = new QVBoxLayout(m_viewContainer);
    containerLayout->setContentsMargins(0, 0, 0, 0);
    containerLayout->setSpacing(0);
    m_viewContainer->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);

    // Menus are made without a title and most actions without a text; retranslate fills them in,
    // so that a change of language needs no rebuilding. A new menu or action needs its line there
    // too.
    m_fileMenu = menuBar()->addMenu(QString());
    m_openWithAction = new Action(QStringLiteral("open_with.svg"), this);
    if (ShortcutManager* keys = ShortcutManager::instance())
        m_openWithAction->bindShortcut(&keys->m_openWith);
    connect(m_openWithAction, &QAction::triggered, this, &FileViewerWindow::openWith);
    m_fileMenu->addAction(m_openWithAction);
    m_viewModeAction = new Action(this);
    connect(m_viewModeAction, &QAction::triggered, this, &FileViewerWindow::changeViewMode);
    m_fileMenu->addAction(m_viewModeAction);
    m_saveAction = new Action(this);
    m_saveAction->setShortcuts(QKeySequence::Save);
    connect(m_saveAction, &QAction::triggered, this, &FileViewerWindow::saveText);
    m_fileMenu->addAction(m_saveAction);
    m_closeAction = new Action(this);
    m_closeAction->setShortcuts(QKeySequence::Quit);
    m_closeAction->setMenuRole(QAction::QuitRole);
    // Closing by the action goes through closeEvent and so asks about unsaved edits.
    connect(m_closeAction, &QAction::triggered, this, &QWidget::close);
    m_fileMenu->addAction(m_closeAction);

    m_editMenu = menuBar()->addMenu(QString());
    m_undoAction = new Action(QStringLiteral("undo.svg"), this);
    m_undoAction->setShortcuts(QKeySequence::Undo);
    m_undoAction->setEnabled(false);
    connect(m_undoAction, &QAction::triggered, this, &FileViewerWindow::undoEdit);
    m_editMenu->addAction(m_undoAction);
    m_redoAction = new Action(QStringLiteral("redo.svg"), this);
    m_redoAction->setShortcuts(QKeySequence::Redo);
    m_redoAction->setEnabled(false);
    connect(m_redoAction, &QAction::triggered, this, &FileViewerWindow::redoEdit);
    m_editMenu->addAction(m_redoAction);
    m_editMenu->addSeparator();
    m_findAndReplaceAction = new Action(QStringLiteral("find-text.svg"), this);
    m_findAndReplaceAction->setShortcuts(QKeySequence::Find);
    // Being checkable, the action has already flipped its mark when the slot runs;
    // toggleFindAndReplacePanel has to set it right wherever the panel does not follow.
    m_findAndReplaceAction->setCheckable(true);
    connect(m_findAndReplaceAction, &QAction::triggered, this, &FileViewerWindow::toggleFindAndReplacePanel);
    m_editMenu->addAction(m_findAndReplaceAction);
    // These two belong to the find bar, but loadFile turns them on and off with the other text
    // actions.
    m_editMenu->addAction(m_findBar->findNextAction);
    m_editMenu->addAction(m_findBar->findPreviousAction);
    m_goToLineAction = new Action(this);
    connect(m_goToLineAction, &QAction::triggered, this, &FileViewerWindow::goToLine);
    m_editMenu->addAction(m_goToLineAction);

    m_optionsMenu = menuBar()->addMenu(QString());
    m_wrapLinesAction = new Action(QStringLiteral("wrap-lines.svg"), QKeySequence(Qt::CTRL | Qt::Key_L), this);
    m_wrapLinesAction->setCheckable(true);
    // Bound to triggered rather than toggled: setChecked in loadFile then only shows the
    // preference and does not write it back.
    connect(m_wrapLinesAction, &QAction::triggered, this, &FileViewerWindow::setWrapLines);
    m_optionsMenu->addAction(m_wrapLinesAction);

    connect(&m_fileWatcher, &FileWatcher::fileChanged, this, &FileViewerWindow::onFileChanged);
    connect(&m_fileWatcher, &FileWatcher::fileRemoved, this, &FileViewerWindow::onFileRemoved);

    auto* toolBar = new ToolBar(this);
    for (Action* action : {m_undoAction, m_redoAction, m_findAndReplaceAction, m_wrapLinesAction})
        toolBar->addAction(action);
    if (Action* help = WidgetUtils::createHelpAction(this))
        toolBar->addAction(help);

    auto* statusLayout = new QHBoxLayout(m_statusRow);
    statusLayout->setContentsMargins(0, 0, 0, 0);
    statusLayout->setSpacing(Spacing::large());
    addSpacing(statusLayout, Spacing::normal());
    statusLayout->addWidget(m_sizeLabel);
    statusLayout->addWidget(m_modifiedLabel);
    statusLayout->addStretch();
    statusLayout->addWidget(m_lineLabel);
    statusLayout->addWidget(m_columnLabel);
    addSpacing(statusLayout, Spacing::normal());
    // Hidden until openFile has loaded a file and there is something to show.
    m_statusRow->hide();

    auto* noticeLayout = new QHBoxLayout(m_noticeRow);
    noticeLayout->setContentsMargins(0, 0, 0, 0);
    noticeLayout->setSpacing(Spacing::large());
    addSpacing(noticeLayout, Spacing::normal());
    noticeLayout->addWidget(m_noticeLabel, 1);
    noticeLayout->addWidget(m_editAnywayButton, 0, Qt::AlignTop);
    m_noticeRow->hide();
    m_editAnywayButton->setObjectName(QStringLiteral("editAnyway"));
    // Lifts the read-only state that came from a problem in loading. The view is looked up on each
    // click, because loadFile replaces it. The button goes away afterwards, and the focus returns
    // to the text so that typing can start at once.
    connect(m_editAnywayButton, &QPushButton::clicked, this, [this] {
        if (auto* editor = qobject_cast<TextEditor*>(m_currentView.data())) {
            editor->allowEditing();
            // What saving will do, no longer why the text is read-only.
            if (!editor->isReadOnly())
                m_noticeLabel->setText(editor->fileFormat().editingText(editor->loadProblem()));
        }
        m_editAnywayButton->hide();
        if (m_currentView)
            m_currentView->setFocus();
    });

    auto* central = new QWidget(this);
    auto* layout = new QVBoxLayout(central);
    layout->setContentsMargins(Spacing::small(), Spacing::small(), Spacing::small(), Spacing::small());
    layout->setSpacing(Spacing::small());
    auto* toolRow = new QHBoxLayout;
    toolRow->setContentsMargins(0, 0, 0, 0);
    toolRow->addWidget(toolBar);
    toolRow->addStretch();
    layout->addLayout(toolRow);
    layout->addWidget(m_findBar);
    layout->addWidget(m_noticeRow);
    layout->addWidget(m_viewContainer);
    layout->addWidget(m_statusRow);
    setCentralWidget(central);

    WindowStatePersistor::watchGeometry(this, 0.5, 0.5);
    // The callback can run with no file opened yet, so retranslate has to cope with a null path.
    Translator::install(this, [this] { retranslate(); });
    HelpManager::registerHelpContext(this, QStringLiteral("image_viewer"));
    EscapeKeyWindowCloser::install(this);
}

// Null in hex mode and before the first load. Callers use this test, rather than m_textMode, to
// tell whether there is a text to act on.
QPlainTextEdit* FileViewerWindow::textEditor() const
{
    return qobject_cast<QPlainTextEdit*>(m_currentView.data());
}

// False when the watcher cannot load the file; no view is built then. asText forces the text mode,
// otherwise the kind and size of the file decide.
bool FileViewerWindow::openFile(const Path& file, bool asText)
{
    // Kept as it was given, for the title, for opening with another program and for commands.
    // Reading and writing use the watcher's path instead. Set before loading, so that the title
    // names the file even when loading fails.
    m_filePath = file;
    updateWindowTitle();
    m_fileWatcher.load(file);
    if (m_fileWatcher.status() != FileWatcher::Ok)
        return false;
    m_textMode = asText || isTextFile(m_fileWatcher.fileInfo().path, m_fileWatcher.fileInfo().size);
    loadFile();
    updateViewModeAction();
    m_statusRow->show();
    return true;
}

Path FileViewerWindow::filePath() const
{
    return m_filePath;
}

// Replaces the view by a new one for the current mode and reads the file into it. Unsaved edits
// are lost without a question, so callers settle them first, or come here because the user chose
// to drop them.
void FileViewerWindow::loadFile()
{
    ScopedCursorOverride wait(Qt::WaitCursor);
    // The connections to the old view and its document go with it, so none has to be undone by
    // hand. On the first load the pointer is null and nothing happens.
    delete m_currentView.data();
    const QString fileName = m_fileWatcher.fileInfo().path.toString();
    // Taken before the file is read: a change while it is read counts.
    m_loadedStamp = FileSystem::stamp(fileName, true);
    Preferences* preferences = Preferences::instance();

    if (m_textMode) {
        auto* editor = new TextEditor(m_viewContainer);
        editor->setLineWrapMode(Preferences::wrapLinesInTextView.value() ? QPlainTextEdit::WidgetWidth
                                                                          : QPlainTextEdit::NoWrap);
        m_viewContainer->layout()->addWidget(editor);
        m_currentView = editor;
        m_lineLabel->show();
        m_columnLabel->show();
        // Read before the signals below are connected, so that filling the document does not reach
        // the actions or the title. Their first state is therefore set by hand further down.
        editor->openFile(fileName);
        m_findBar->setEditor(editor);

        connect(editor, &QPlainTextEdit::cursorPositionChanged, this, &FileViewerWindow::updateCurrentPosition);
        QTextDocument* document = editor->document();
        connect(document, &QTextDocument::modificationChanged, m_saveAction, &QAction::setEnabled);
        // Shows or hides the modified mark at the place that updateWindowTitle leaves for it.
        connect(document, &QTextDocument::modificationChanged, this, &QWidget::setWindowModified);
        connect(document, &QTextDocument::undoAvailable, m_undoAction, &QAction::setEnabled);
        connect(document, &QTextDocument::redoAvailable, m_redoAction, &QAction::setEnabled);
        if (preferences)
            connect(preferences, &Preferences::fixedWidthFontChanged, editor, &QWidget::setFont);

        // Nothing to save before the first edit.
        m_saveAction->setEnabled(false);
        setWindowModified(false);
        updateNotice(editor);
        m_undoAction->setEnabled(false);
        m_redoAction->setEnabled(false);
        m_findAndReplaceAction->setEnabled(true);
        m_findBar->findNextAction->setEnabled(true);
        m_findBar->findPreviousAction->setEnabled(true);
        m_wrapLinesAction->setEnabled(true);
        m_wrapLinesAction->setChecked(Preferences::wrapLinesInTextView.value());
        m_goToLineAction->setEnabled(true);
    } else {
        auto* hexView = new HexView(m_viewContainer);
        hexView->setFont(Preferences::fixedWidthFont());
        m_viewContainer->layout()->addWidget(hexView);
        m_currentView = hexView;
        if (preferences)
            connect(preferences, &Preferences::fixedWidthFontChanged, hexView, &HexView::setFont);
        hexView->openFile(fileName);

        m_lineLabel->hide();
        m_columnLabel->hide();
        // The notice speaks of the text view only; one left from text mode would say the wrong
        // thing about the bytes.
        m_noticeRow->hide();
        // Each of these works on a text editor. The text branch turns them on again, except save,
        // undo and redo, which wait for an edit. An action added for text only belongs in both
        // places.
        const QList<QAction*> textOnly{m_saveAction,          m_undoAction,
                                       m_redoAction,          m_findAndReplaceAction,
                                       m_findBar->findNextAction, m_findBar->findPreviousAction,
                                       m_wrapLinesAction,     m_goToLineAction};
        for (QAction* action : textOnly)
            action->setEnabled(false);
        setWindowModified(false);
    }
    // Comes after m_currentView is set, since the line and column are read from the new view.
    updateStatusBar();
    m_currentView->setFocus();
}

// Settling comes first, because loadFile deletes the editor with its edits. If the user cancels,
// or saving fails, both mode and view stay as they are.
void FileViewerWindow::changeViewMode()
{
    if (!settleUnsavedEdits())
        return;
    m_textMode = !m_textMode;
    loadFile();
    updateViewModeAction();
}

// Names the mode that a click leads to, not the present one. Has to follow each change of
// m_textMode.
void FileViewerWindow::updateViewModeAction()
{
    m_viewModeAction->setText(m_textMode ? tr("View as binary file") : tr("View as text file"));
}

// Says why the text is read-only and whether the user may lift that. The cases go from strongest
// to weakest: a file that may not be written, then a text cut short, then a problem in loading.
// Only the last can offer the button, and a text without any of them hides the whole row.
void FileViewerWindow::updateNotice(TextEditor* editor)
{
    QString text;
    bool editable = false;
    if (!FileSystem::isWritable(m_fileWatcher.fileInfo().path.toString())) {
        editor->makeReadOnly();
        text = tr("You may not change this file. It is shown read-only.");
    } else if (editor->isCut()) {
        // Whatever else is said of the text, none of it may be saved.
        text = tr("Only the beginning of this file is shown. It is shown read-only: saving it would cut the file "
                  "off.");
        if (editor->loadProblem() != TextFileFormat::Problem::None)
            text += QLatin1Char('\n') + editor->fileFormat().problemText(editor->loadProblem());
    } else if (editor->loadProblem() != TextFileFormat::Problem::None) {
        text = editor->fileFormat().problemText(editor->loadProblem());
        // Bytes that were not read cannot be written back, nor can a text
        // whose encoding is a guess.
        editable = !editor->fileFormat().editingText(editor->loadProblem()).isEmpty();
    }
    m_noticeLabel->setText(text);
    m_editAnywayButton->setText(editor->loadProblem() == TextFileFormat::Problem::NotUtf8 ? tr("Edit as Latin-1")
                                                                                           : tr("Edit anyway"));
    m_editAnywayButton->setVisible(editable);
    m_noticeRow->setVisible(!text.isEmpty());
}

// True only when the text has reached the file. settleUnsavedEdits passes the result on, so any
// false keeps the window open and the edits in place. The steps run from harmless to final:
// encode, check for changes from outside, write, then mark as saved.
bool FileViewerWindow::saveText()
{
    auto* editor = qobject_cast<TextEditor*>(m_currentView.data());
    // A cut view written back would cut the file off.
    if (!editor || editor->isCut() || editor->isReadOnly())
        return false;
    const TextFileFormat& format = editor->fileFormat();
    QChar unencodable;
    // The raw text: the plain one turns no-break spaces into blanks and line
    // separators into line feeds.
    const std::optional<QByteArray> content = format.encode(editor->document()->toRawText(), &unencodable);
    if (!content) {
        WidgetUtils::warning(this, Texts::get(Texts::Id::SaveChanges),
                             tr("The file was not saved: %1 cannot hold the character \"%2\" (U+%3).")
                                 .arg(format.encodingName(), QString(unencodable))
                                 .arg(unencodable.unicode(), 4, 16, QLatin1Char('0')),
                             QMessageBox::Ok, QMessageBox::Ok);
        return false;
    }
    // On false the user may have chosen to reload, which deletes this editor and with it the
    // format referred to above. Neither may be used on that way out.
    if (!mayOverwriteFile())
        return false;
    if (FileSystem::replaceFileContent(m_fileWatcher.fileInfo().path, *content) != ErrorCode::Success) {
        WidgetUtils::warning(this, Texts::get(Texts::Id::SaveChanges), tr("Failed to save the file."),
                             QMessageBox::Ok, QMessageBox::Ok);
        return false;
    }
    // Through the connections made in loadFile this also turns the save action off and clears the
    // mark in the title.
    editor->document()->setModified(false);
    // The window's own write is no change from outside.
    m_fileWatcher.reload();
    // Without the new stamp the next save would take this one for a change by another program and
    // ask about it.
    m_loadedStamp = FileSystem::stamp(m_fileWatcher.fileInfo().path.toString(), true);
    updateStatusBar();
    return true;
}

// True when the file still bears the stamp of the last load or save, or when the user agrees to
// overwrite the change. On false nothing may be written: the user has cancelled, or the view has
// been loaded anew.
bool FileViewerWindow::mayOverwriteFile()
{
    if (FileSystem::stamp(m_fileWatcher.fileInfo().path.toString(), true) == m_loadedStamp)
        return true;
    // The change is known now: the watcher need not offer it again while
    // the user decides.
    m_fileWatcher.keepWatching();
    const int answer = WidgetUtils::question(
        this, Texts::get(Texts::Id::SaveChanges),
        tr("The file has been changed by another program since it was loaded. Overwrite that change with your "
           "edits, or reload the file and drop your edits?"),
        [](QMessageBox* box) {
            // The tests below take 0 for overwriting and 1 for reloading, which is the order the
            // buttons are added in; changing one means changing the other.
            box->addButton(tr("Overwrite"), QMessageBox::AcceptRole);
            box->addButton(tr("Reload"), QMessageBox::AcceptRole);
            // The default button is the one that loses neither side's changes, so that a hasty
            // Enter does no harm.
            box->setDefaultButton(box->addButton(Texts::get(Texts::Id::Cancel), QMessageBox::RejectRole));
        });
    if (answer == 0)
        return true;
    // Reloading answers the question of saving with no: the edits are dropped, and false keeps the
    // caller from writing the old text over the new file.
    if (answer == 1) {
        m_fileWatcher.reload();
        loadFile();
    }
    return false;
}

// True means that the view may be thrown away: there were no edits, the user gave them up, or they
// were saved. After a "No" the document still counts as modified, so asking twice in a row would
// show the question twice.
bool FileViewerWindow::settleUnsavedEdits()
{
    QPlainTextEdit* editor = textEditor();
    if (!editor || !editor->document()->isModified())
        return true;
    const QMessageBox::StandardButton answer =
        WidgetUtils::question(this, Texts::get(Texts::Id::SaveChanges), tr("Do you want to save changes?"),
                              QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel, QMessageBox::Yes);
    if (answer == QMessageBox::Cancel)
        return false;
    // A save that fails counts like a cancel, so that edits are not lost because the file could
    // not be written.
    return answer == QMessageBox::No || saveText();
}

void FileViewerWindow::undoEdit()
{
    if (QPlainTextEdit* editor = textEditor())
        editor->undo();
}

void FileViewerWindow::redoEdit()
{
    if (QPlainTextEdit* editor = textEditor())
        editor->redo();
}

void FileViewerWindow::setWrapLines(bool on)
{
    QPlainTextEdit* editor = textEditor();
    if (!editor)
        return;
    // Stored as a preference, so that later loads, which read it in loadFile, start with the same
    // wrapping.
    Preferences::wrapLinesInTextView.setValue(on);
    editor->setLineWrapMode(on ? QPlainTextEdit::WidgetWidth : QPlainTextEdit::NoWrap);
}

// Together with hideFindAndReplacePanel this keeps the action's mark in step with the panel.
// Showing or hiding the bar directly would leave the mark behind.
void FileViewerWindow::showFindAndReplacePanel()
{
    m_findBar->activate();
    m_findAndReplaceAction->setChecked(true);
}

void FileViewerWindow::hideFindAndReplacePanel()
{
    m_findBar->hide();
    m_findAndReplaceAction->setChecked(false);
}

// With the focus inside, the panel closes. With the focus elsewhere it is activated, even when
// already visible, so one use of the shortcut leads into it and the next closes it. Hex mode and
// read-only texts do not open it.
void FileViewerWindow::toggleFindAndReplacePanel()
{
    QPlainTextEdit* editor = textEditor();
    if (!editor) {
        m_findAndReplaceAction->setChecked(false);
        return;
    }
    if (WidgetUtils::hasFocusInside(m_findBar)) {
        hideFindAndReplacePanel();
    } else if (!editor->isReadOnly()) {
        showFindAndReplacePanel();
    } else {
        // The panel stays as it is, but the click has flipped the mark; it is set back to what is
        // really shown.
        m_findAndReplaceAction->setChecked(m_findBar->isVisible());
    }
}

// Opens the panel for a search handed in from outside, without the read-only test of the toggle.
// The focus goes to the view afterwards, so that keys act on the text and not on the search field.
void FileViewerWindow::useSearch(const TextSearchParams& params)
{
    showFindAndReplacePanel();
    m_findBar->useSearch(params);
    if (m_currentView)
        m_currentView->setFocus(Qt::OtherFocusReason);
}

void FileViewerWindow::goToLine()
{
    QPlainTextEdit* editor = textEditor();
    if (!editor)
        return;
    // Blocks count from 0, the dialog from 1. The limits passed to it, 1 and the number of blocks,
    // keep the moves below inside the document.
    const int current = editor->textCursor().blockNumber() + 1;
    const int line = QInputDialog::getInt(this, Texts::get(Texts::Id::GoToLine), tr("Line number"), current, 1,
                                          editor->document()->blockCount(), 1);
    QTextCursor cursor(editor->document());
    cursor.movePosition(QTextCursor::Start);
    cursor.movePosition(QTextCursor::NextBlock, QTextCursor::MoveAnchor, line - 1);
    cursor.movePosition(QTextCursor::EndOfBlock, QTextCursor::KeepAnchor);
    editor->setTextCursor(cursor);
    editor->ensureCursorVisible();
}

// Size and time come from what the watcher last read, so after a save or a change from outside the
// watcher has to be reloaded before this is called.
void FileViewerWindow::updateStatusBar()
{
    const PathInfo& info = m_fileWatcher.fileInfo();
    m_sizeLabel->setText(Texts::get(Texts::Id::Size) + QStringLiteral(": ") + CorePreferences::formatSize(info.size));
    m_modifiedLabel->setText(Texts::get(Texts::Id::Modified) + QStringLiteral(": ") +
                             CorePreferences::formatTimestamp(info.timestamp, true));
    updateCurrentPosition();
}

// Lines are blocks of the document, so a long line that is wrapped on the screen counts once.
void FileViewerWindow::updateCurrentPosition()
{
    QPlainTextEdit* editor = textEditor();
    if (!editor)
        return;
    const QTextCursor cursor = editor->textCursor();
    m_lineLabel->setText(tr("Line: %1/%2").arg(cursor.blockNumber() + 1).arg(editor->document()->blockCount()));
    // The length of a block includes its separator and so equals the number of cursor positions.
    // For "abc" it is 4: the column runs from 1/4 before the a to 4/4 behind the c.
    m_columnLabel->setText(tr("Column: %1/%2").arg(cursor.positionInBlock() + 1).arg(cursor.block().length()));
}

void FileViewerWindow::updateWindowTitle()
{
    // Qt puts the modified mark in place of [*] while the window counts as modified. The three
    // texts are filled in one pass, so a percent sign and digit in a file name are not taken for a
    // placeholder.
    setWindowTitle(QStringLiteral("%1 - %2 - %3[*]")
                       .arg(FileNameCodec::displayText(m_filePath.toFormattedPath()),
                            Texts::get(Texts::Id::FileViewer), QCoreApplication::applicationName()));
}

void FileViewerWindow::openWith()
{
    Operations::openWithDialog(m_filePath, this);
}

// Sets every text that stays in place across loads. The notice is not among them: updateNotice
// writes it when a text is loaded.
void FileViewerWindow::retranslate()
{
    updateWindowTitle();
    m_fileMenu->setTitle(Texts::get(Texts::Id::File));
    m_editMenu->setTitle(Texts::get(Texts::Id::Edit));
    m_optionsMenu->setTitle(tr("Options"));
    m_openWithAction->setText(Texts::get(Texts::Id::OpenWith));
    updateViewModeAction();
    m_saveAction->setText(tr("Save"));
    m_closeAction->setText(Texts::get(Texts::Id::Close));
    m_undoAction->setText(tr("Undo"));
    m_redoAction->setText(tr("Redo"));
    m_findAndReplaceAction->setText(tr("Find and replace"));
    m_wrapLinesAction->setText(tr("Wrap lines"));
    m_goToLineAction->setText(Texts::get(Texts::Id::GoToLine));
    // Before a file is opened there is no size or time to show.
    if (!m_filePath.isNull())
        updateStatusBar();
}

// The answer arrives later through the box's signals, so the user can go on editing meanwhile.
// Edits are therefore looked at when the answer comes, not when the box opens.
void FileViewerWindow::onFileChanged()
{
    QMessageBox* box = WidgetUtils::openYesNoMessageBox(
        this, windowTitle(), tr("The file has been changed. Do you want to reload the file?"), true);
    connect(box, &QMessageBox::accepted, this, [this] {
        // Kept edits keep the file as it is, as a "No" does.
        if (!settleUnsavedEdits()) {
            m_fileWatcher.keepWatching();
            return;
        }
        m_fileWatcher.reload();
        loadFile();
    });
    // Not reloaded, the file is still watched for a further change; a save
    // asks before it overwrites this one.
    connect(box, &QMessageBox::rejected, this, [this] { m_fileWatcher.keepWatching(); });
}

// A "No" leaves the window and its text as they are. A "Yes" closes through closeEvent, so edits
// can still be saved or the closing cancelled.
void FileViewerWindow::onFileRemoved()
{
    QMessageBox* box = WidgetUtils::openYesNoMessageBox(
        this, windowTitle(), tr("The file has been deleted. Do you want to close the viewer?"), true);
    connect(box, &QMessageBox::accepted, this, &QWidget::close);
}

// Each way of closing the window passes here. Ignoring the event keeps the window open when the
// user cancels or the save fails.
void FileViewerWindow::closeEvent(QCloseEvent* event)
{
    if (!settleUnsavedEdits()) {
        event->ignore();
        return;
    }
    QMainWindow::closeEvent(event);
}

// Gets the keys that the focused widget has not used up. One that matches a user command runs it
// on this file, with the file's parent as folder; the others take their usual way.
void FileViewerWindow::keyPressEvent(QKeyEvent* event)
{
    const Command command = Commands::findByShortcut(QKeySequence(event->keyCombination()));
    if (command.isValid()) {
        Operations::runCommand(m_filePath, m_filePath.parent(), command, this);
        return;
    }
    QMainWindow::keyPressEvent(event);
}

}
