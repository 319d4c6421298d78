/*
 * Edits the shared list in Commands and runs a command on the item and folder given at
 * construction. List row and command index are the same number, so a change goes to Commands first
 * and the rows are then updated from it. Choosing a row hands its index to the editor, whose edits
 * come back through commandChanged to refresh that row and the buttons. The search hides rows
 * without removing them, which keeps the numbering intact. Commands is saved when the window is
 * hidden, the splitter state when it is destroyed.
 */
#include "gui/preferences/commandcenterwindow.h"

#include "core/paths/texts.h"
#include "core/services/commands.h"
#include "core/services/translator.h"
#include "core/tasks/coreobjects.h"
#include "gui/foundation/action.h"
#include "gui/foundation/box.h"
#include "gui/foundation/closingwindowhandler.h"
#include "gui/foundation/searchlineedit.h"
#include "gui/foundation/spacing.h"
#include "gui/foundation/toolbar.h"
#include "gui/foundation/widgetutils.h"
#include "gui/foundation/windowstatepersistor.h"
#include "gui/operations/operations.h"
#include "gui/preferences/commandeditwidget.h"

#include <QCoreApplication>
#include <QListWidget>
#include <QScrollArea>
#include <QSettings>
#include <QShortcut>
#include <QSplitter>
#include <QVBoxLayout>

#include <algorithm>

namespace OB {

namespace {

using Id = Texts::Id;

// Written in the destructor and read back in the constructor.
const QString splitterStateKey = QStringLiteral("CommandCenter/SplitterState");

}

CommandCenterWindow::CommandCenterWindow(const Path& item, const Path& folder)
    : BaseMainWindow(QStringLiteral("command_center"))
    , m_item(item)
    , m_folder(folder)
    , m_splitter(new QSplitter(Qt::Horizontal, this))
    , m_commandList(new QListWidget(nullptr))
    , m_editorArea(new QScrollArea(nullptr))
    , m_commandEditor(new CommandEditWidget(nullptr))
    , m_runAction(new Action(QStringLiteral("executable.svg"), this))
    , m_newAction(new Action(QStringLiteral("expand-all.svg"), this))
    , m_cloneAction(new Action(QStringLiteral("clone.svg"), this))
    , m_removeAction(new Action(QStringLiteral("clear-filter.svg"), this))
    , m_moveUpAction(new Action(QStringLiteral("up.svg"), this))
    , m_moveDownAction(new Action(QStringLiteral("down.svg"), this))
    , m_searchEdit(new SearchLineEdit(nullptr))
{
    ClosingWindowHandler::registerClosingHandler(this);

    auto* toolBar = new ToolBar(nullptr);
    for (Action* action : {m_newAction, m_cloneAction, m_removeAction, m_moveUpAction, m_moveDownAction})
        toolBar->addAction(action);
    toolBar->layout()->addStretch(1);
    toolBar->addAction(m_runAction);
    connect(m_newAction, &QAction::triggered, this, &CommandCenterWindow::addNewCommand);
    connect(m_cloneAction, &QAction::triggered, this, &CommandCenterWindow::cloneCommand);
    connect(m_removeAction, &QAction::triggered, this, &CommandCenterWindow::removeCommand);
    connect(m_moveUpAction, &QAction::triggered, this, &CommandCenterWindow::moveUpCommand);
    connect(m_moveDownAction, &QAction::triggered, this, &CommandCenterWindow::moveDownCommand);
    connect(m_runAction, &QAction::triggered, this, &CommandCenterWindow::runCommand);
    Translator::install(toolBar, [this] {
        m_newAction->setToolTip(Texts::get(Id::New));
        m_cloneAction->setToolTip(Texts::get(Id::Clone));
        m_removeAction->setToolTip(Texts::get(Id::Remove));
        m_moveUpAction->setToolTip(Texts::get(Id::Up));
        m_moveDownAction->setToolTip(Texts::get(Id::Down));
        m_runAction->setToolTip(tr("Run"));
    });

    m_commandList->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_commandList->setTextElideMode(Qt::ElideMiddle);
    connect(m_commandList, &QListWidget::itemActivated, this, &CommandCenterWindow::runCommand);
    auto* deleteKey = new QShortcut(QKeySequence::Delete, m_commandList);
    // Limits Delete to the list having the focus, so pressing it in the search field or the editor
    // does not ask to remove a command.
    deleteKey->setContext(Qt::WidgetShortcut);
    connect(deleteKey, &QShortcut::activated, this, &CommandCenterWindow::removeCommand);

    // Events sent to the list reach the search field's event filter first.
    m_commandList->installEventFilter(m_searchEdit);
    connect(m_searchEdit, &QLineEdit::textChanged, this, &CommandCenterWindow::filterCommandList);

    // Lets the editor follow the size of the scroll area instead of keeping its own.
    m_editorArea->setWidgetResizable(true);
    m_editorArea->setWidget(m_commandEditor);

    // The row is -1 when the list has no current row, and the editor gets that value too.
    connect(m_commandList, &QListWidget::currentRowChanged, this, [this](int row) {
        m_commandEditor->setCommandIndex(row);
        updateButtons();
    });
    connect(m_commandEditor, &CommandEditWidget::commandChanged, this, &CommandCenterWindow::onActiveCommandEdited);
    // The selection can change while the current row stays the same, and Remove depends on both.
    connect(m_commandList, &QListWidget::itemSelectionChanged, this, &CommandCenterWindow::updateButtons);

    auto* leftPane = new QWidget(nullptr);
    Box(new QVBoxLayout(leftPane), 0, Spacing::asParent()) << toolBar << m_commandList << m_searchEdit;
    m_splitter->addWidget(leftPane);
    m_splitter->addWidget(m_editorArea);
    m_splitter->setChildrenCollapsible(false);
    layout()->addWidget(m_splitter);

    WindowStatePersistor::watchGeometry(this, 0.5, 0.5);
    Translator::install(this, [this] { retranslate(); });

    // Filling the list is silent, so setCurrentRow is what loads the editor, through the
    // connection made above. With no commands there is no row to choose and no signal, hence the
    // separate call of updateButtons.
    refreshCommandList();
    m_commandList->setCurrentRow(0);
    m_commandList->setFocus();
    updateButtons();

    // Sizes larger than the window are scaled down in proportion, about one third for the list and
    // two thirds for the editor. A saved state is restored afterwards so that it wins over this
    // default.
    m_splitter->setSizes({10000, 20000});
    const QVariant state = CoreObjects::settings()->value(splitterStateKey);
    if (state.isValid())
        m_splitter->restoreState(state.toByteArray());
}

CommandCenterWindow::~CommandCenterWindow()
{
    // The splitter is a child of this window and still exists here; the base class destructors
    // delete it later.
    CoreObjects::settings()->setValue(splitterStateKey, m_splitter->saveState());
}

void CommandCenterWindow::addNewCommand()
{
    Commands::append(Command());
    refreshCommandList();
    // With three commands before, the count is now 4 and row 3 becomes current. This loads the new
    // command into the editor, which must happen before startEdit.
    m_commandList->setCurrentRow(m_commandList->count() - 1);
    updateButtons();
    m_commandEditor->startEdit();
}

void CommandCenterWindow::cloneCommand()
{
    const int row = m_commandList->currentRow();
    if (row < 0 || row >= Commands::count())
        return;
    // The copy goes right below its source: a clone of row 2 gets index 3. Commands must have it
    // before the row is refreshed, because the label is read by index.
    Commands::insert(row + 1, Commands::at(row));
    m_commandList->insertItem(row + 1, QString());
    refreshCommandListRow(row + 1);
    m_commandList->setCurrentRow(row + 1);
    updateButtons();
    m_commandList->setFocus();
}

void CommandCenterWindow::removeCommand()
{
    const int row = m_commandList->currentRow();
    // Also ensures that the item whose text is used in the question exists.
    if (!isCurrentRowShown())
        return;
    if (!WidgetUtils::yesNoQuestion(this, tr("Remove the command \"%1\"?").arg(m_commandList->item(row)->text()),
                                    false))
        return;
    Commands::removeAt(row);
    {
        // While the item goes, the list names its new current row by the old
        // positions, which the command list no longer has.
        const QSignalBlocker blocker(m_commandList);
        // takeItem gives up ownership, so the item is deleted here. Of rows 0 to 2, removing 2
        // leaves two rows and min(2, 1) picks row 1; removing 1 keeps row 1.
        delete m_commandList->takeItem(row);
        // The command that took the removed one's place, not the one above.
        if (m_commandList->count() > 0)
            m_commandList->setCurrentRow(std::min(row, m_commandList->count() - 1));
    }
    // The blocked signals did not reach the editor, so it gets its new index by hand; this is -1
    // once the list is empty.
    m_commandEditor->setCommandIndex(m_commandList->currentRow());
    updateButtons();
    m_commandList->setFocus();
}

void CommandCenterWindow::moveUpCommand()
{
    const int row = m_commandList->currentRow();
    if (row > 0 && row < Commands::count())
        swapCommands(row, row - 1);
}

void CommandCenterWindow::moveDownCommand()
{
    const int row = m_commandList->currentRow();
    // The last row has nothing below it: with three commands, row 2 fails 3 < 3.
    if (row >= 0 && row + 1 < Commands::count())
        swapCommands(row, row + 1);
}

// Both callers pass the current row as first. The current row then follows the command to second,
// so repeated presses carry the same command further.
void CommandCenterWindow::swapCommands(int first, int second)
{
    Commands::swapCommands(first, second);
    // The rows keep their hidden or shown state; only their texts change.
    refreshCommandListRow(first);
    refreshCommandListRow(second);
    m_commandList->setCurrentRow(second);
    m_commandList->setFocus();
    updateButtons();
}

void CommandCenterWindow::runCommand()
{
    const int row = m_commandList->currentRow();
    // Without a valid row an empty Command is passed on, and Commands is not indexed.
    const Command command = row >= 0 && row < Commands::count() ? Commands::at(row) : Command();
    Operations::runCommand(m_item, m_folder, command, this);
}

void CommandCenterWindow::filterCommandList()
{
    const QString search = m_searchEdit->text();
    int firstVisible = -1;
    for (int row = 0; row < m_commandList->count(); ++row) {
        QListWidgetItem* item = m_commandList->item(row);
        // The label is searched without regard to case, so "ZIP" finds "Unzip here". An empty
        // search matches every label and shows all rows.
        item->setHidden(!item->text().contains(search, Qt::CaseInsensitive));
        if (firstVisible < 0 && !item->isHidden())
            firstVisible = row;
    }
    // The current row moves only if it was hidden and another row is visible; otherwise the editor
    // keeps its command.
    const QListWidgetItem* current = m_commandList->currentItem();
    if (current && current->isHidden() && firstVisible >= 0)
        m_commandList->setCurrentRow(firstVisible);
    updateButtons();
}

bool CommandCenterWindow::isCurrentRowShown() const
{
    // A row that the search hides stays current when it hides every row;
    // nothing may remove its command unseen.
    const int row = m_commandList->currentRow();
    const QListWidgetItem* item = m_commandList->currentItem();
    // In Qt a row can be current without being selected, so both are tested.
    return row >= 0 && row < Commands::count() && item && !item->isHidden() && item->isSelected();
}

// Rebuilds the rows with signals blocked, so the editor does not react to passing states. No row
// is current afterwards; callers have to choose one.
void CommandCenterWindow::refreshCommandList()
{
    const QSignalBlocker blocker(m_commandList);
    m_commandList->clear();
    for (int row = 0; row < Commands::count(); ++row) {
        m_commandList->addItem(QString());
        refreshCommandListRow(row);
    }
}

void CommandCenterWindow::refreshCommandListRow(int row)
{
    if (QListWidgetItem* item = m_commandList->item(row))
        item->setText(Commands::at(row).label());
}

void CommandCenterWindow::updateButtons()
{
    const int row = m_commandList->currentRow();
    const bool inside = row >= 0 && row < Commands::count();
    // Testing inside first keeps Commands::at from getting an index out of range.
    m_runAction->setEnabled(inside && Commands::at(row).isValid());
    m_cloneAction->setEnabled(inside);
    m_removeAction->setEnabled(isCurrentRowShown());
    m_moveUpAction->setEnabled(inside && row > 0);
    // With three commands, row 2 fails 2 < 2, the same limit that moveDownCommand checks.
    m_moveDownAction->setEnabled(inside && row < Commands::count() - 1);
    m_commandEditor->setEnabled(inside);
    m_newAction->setEnabled(true);
}

// The label and the validity are read back from Commands, so an edit must be stored there before
// commandChanged is emitted.
void CommandCenterWindow::onActiveCommandEdited()
{
    refreshCommandListRow(m_commandList->currentRow());
    updateButtons();
}

void CommandCenterWindow::retranslate()
{
    // This form of arg fills all places in one pass, so a percent sign in one text is not taken
    // for a placeholder.
    setWindowTitle(QStringLiteral("%1 - %2 (%3)")
                       .arg(QCoreApplication::applicationName(), Texts::get(Id::Commands),
                            Texts::get(Id::Experimental)));
}

// Closing the window hides it, so the commands are saved then too. The event can come more than
// once in a window's life.
void CommandCenterWindow::hideEvent(QHideEvent* event)
{
    Commands::save();
    BaseMainWindow::hideEvent(event);
}

}
