/*
 * Lets the user compare two folders and then act on the differences. startCompare checks the paths
 * and hands them with the options to a worker on its own thread; the worker's finished signal
 * brings the entries back to onCompareFinished, which fills the model behind the list. Filter
 * buttons and typed keys only narrow what the model shows. The synchronise dialog and the actions
 * of the context menu both end in synchronizeItems, which runs a controller and writes changed
 * entries back into the same model. The visible buttons mark the phase the window is in, and
 * keyPressEvent reads them that way.
 */
#include "gui/tools/synchronizefolderswindow.h"

#include "core/paths/filesystem.h"
#include "core/paths/textmatching.h"
#include "core/paths/texts.h"
#include "core/services/history.h"
#include "core/services/translator.h"
#include "core/tasks/coreobjects.h"
#include "cpputils/qtut.h"
#include "gui/dirlist/selectablelistview.h"
#include "gui/dirlist/selectioninfowidget.h"
#include "gui/foundation/buttoniconupdater.h"
#include "gui/foundation/editablecombobox.h"
#include "gui/foundation/elidedlabel.h"
#include "gui/foundation/formlabel.h"
#include "gui/foundation/helpmanager.h"
#include "gui/foundation/linelabel.h"
#include "gui/foundation/phantomstyle.h"
#include "gui/foundation/progressdialog.h"
#include "gui/foundation/pushbutton.h"
#include "gui/foundation/widgetutils.h"
#include "gui/foundation/widthequalizer.h"
#include "gui/foundation/windowstatepersistor.h"
#include "gui/operations/operations.h"
#include "gui/operations/pathlineedit.h"
#include "gui/tools/comparefilesdialog.h"
#include "gui/tools/synchronizefolderscommon.h"
#include "gui/tools/synchronizefolderscontroller.h"
#include "gui/tools/synchronizefoldersdialog.h"
#include "gui/tools/synchronizefoldersmodel.h"
#include "gui/tools/toolwindowutils.h"

#include <QButtonGroup>
#include <QCoreApplication>
#include <QCheckBox>
#include <QContextMenuEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QMenu>
#include <QVBoxLayout>

namespace OB {

namespace {

using U = ToolWindowUtils;

}

// Builds the widgets and the model first, then the rows that hold them, then starts the worker
// thread, and installs the translator function late because it sets text on widgets made above it.
// Nothing is compared until startCompare runs.
SynchronizeFoldersWindow::SynchronizeFoldersWindow()
    : BaseMainWindow(QStringLiteral("compare_and_synchronize"))
{
    auto* leftLabel = new FormLabel(this);
    auto* rightLabel = new FormLabel(this);
    m_leftDirEdit = new PathLineEdit(PathCompletionScope::Dirs, this);
    m_leftDirEdit->setAcceptFiles(false);
    m_rightDirEdit = new PathLineEdit(PathCompletionScope::Dirs, this);
    m_rightDirEdit->setAcceptFiles(false);
    auto* patternLabel = new LineLabel(this);
    m_namePatternComboBox =
        new NameFilterComboBox(QStringLiteral("SynchronizeFoldersWindow/NamePatternHistory"), this);

    // The boxes start from the values m_options holds by default; startCompare writes their state
    // back into it once the folders are accepted.
    m_checkFileContentBox = new QCheckBox(this);
    m_checkFileContentBox->setChecked(m_options.checkFileContent);
    m_checkSubfoldersBox = new QCheckBox(this);
    m_checkSubfoldersBox->setChecked(m_options.checkSubfolders);
    m_checkHiddenItemsBox = new QCheckBox(this);
    m_checkHiddenItemsBox->setChecked(m_options.checkHidden);
    m_checkFilesOnlyBox = new QCheckBox(this);
    m_checkFilesOnlyBox->setChecked(m_options.checkFilesOnly);

    m_compareButton = new PushButton(this);
    QtUt::connect(m_compareButton, &QPushButton::clicked, this, &SynchronizeFoldersWindow::startCompare);
    m_abortButton = new PushButton(this);
    m_abortButton->hide();
    // Straight to the flag: the worker's thread is busy comparing.
    QtUt::connect(m_abortButton, &QPushButton::clicked, &m_worker, &CompareFoldersWorker::abort,
                  Qt::DirectConnection);

    m_quickFilterButton = new PushButton(this);
    // Without a focus policy, a click that clears the filter leaves the keyboard focus in the
    // list, where the filter is typed.
    m_quickFilterButton->setFocusPolicy(Qt::NoFocus);
    new ButtonIconUpdater(m_quickFilterButton, QStringLiteral("quick-filter.svg"), 1.0);
    m_quickFilterButton->hide();

    m_model = new SynchronizeFoldersModel(this);
    m_model->setFilter(allCompareFilterFlags());

    m_filterButtonsWidget = new QWidget(this);
    m_filterButtonsWidget->hide();
    auto* filterRow = new QHBoxLayout(m_filterButtonsWidget);
    filterRow->setContentsMargins(0, 0, 0, 0);
    filterRow->setSpacing(0);
    m_filterButtonGroup = new QButtonGroup(this);
    m_filterButtonGroup->setExclusive(true);
    auto* stateEqualizer = new WidthEqualizer(this);
    const auto addFilterButton = [&](const QString& text, CompareFilterFlags mask) {
        auto* button = new PushButton(text, m_filterButtonsWidget);
        button->setCheckable(true);
        button->setProperty(PhantomStyle::noMinWidthProperty(), true);
        m_filterButtonGroup->addButton(button);
        filterRow->addWidget(button);
        // Qt's exclusive group unchecks the old button before the new one reports that it is
        // checked, and the mask relies on that order. Going from All to Equal, the All button
        // first removes its flags, which leaves none, and then Equal adds its own. The other way
        // round the mask would end up empty.
        QtUt::connect(button, &QAbstractButton::toggled, this, [this, mask](bool checked) {
            m_model->setFilter(checked ? (m_model->filter() | mask) : (m_model->filter() & ~mask));
        });
        // All shows a translated word while the others show short symbols, so it stays out of the
        // shared width and cannot stretch them.
        if (mask != allCompareFilterFlags())
            button->setWidthEqualizer(stateEqualizer);
        return button;
    };
    // Has no text yet; the translator function further down sets it.
    m_allButton = addFilterButton(QString(), allCompareFilterFlags());
    m_rightOnlyButton = addFilterButton(QStringLiteral("<<"), CompareFilterFlag::OnlyRight);
    m_leftOnlyButton = addFilterButton(QStringLiteral(">>"), CompareFilterFlag::OnlyLeft);
    m_rightNewerButton = addFilterButton(QStringLiteral("<"), CompareFilterFlag::NewerRight);
    m_leftNewerButton = addFilterButton(QStringLiteral(">"), CompareFilterFlag::NewerLeft);
    m_differentButton = addFilterButton(QStringLiteral("<>"), CompareFilterFlag::Different);
    m_differentKindButton = addFilterButton(QStringLiteral("<!>"), CompareFilterFlag::DifferentKind);
    m_equalButton = addFilterButton(QStringLiteral("="), CompareFilterFlag::Equal);
    m_notReadButton = addFilterButton(QStringLiteral("?"), CompareFilterFlag::NotRead);

    m_synchronizeButton = new PushButton(this);
    m_synchronizeButton->hide();
    QtUt::connect(m_synchronizeButton, &QPushButton::clicked, this,
                  &SynchronizeFoldersWindow::openSynchronizeFoldersDialog);

    // Compare and Abort take each other's place in the row, and a common width keeps the row
    // steady when they swap.
    auto* buttonEqualizer = new WidthEqualizer(this);
    for (PushButton* button : {m_compareButton, m_abortButton, m_synchronizeButton})
        button->setWidthEqualizer(buttonEqualizer);

    m_progressLabel = new ElidedLabel(Qt::ElideMiddle, this);
    m_progressLabel->hide();
    m_unreadLabel = new ElidedLabel(Qt::ElideRight, this);
    // showUnreadFolders sets a tool tip with the folder names, so the label must not put its own
    // there.
    m_unreadLabel->setAutomaticToolTip(false);
    m_unreadLabel->hide();
    m_listView = new SelectableListView(true, true, this);
    m_selectionInfoWidget = SelectionInfoWidget::addToFooter(m_listView, m_model);
    m_selectionInfoWidget->hide();
    // Routes the list's events through eventFilter, which can take quick filter keys and context
    // menu requests before the list handles them.
    m_listView->installEventFilter(this);
    m_listView->setModel(m_model);
    QtUt::connect(m_listView, &ListView::itemActivated, this, &SynchronizeFoldersWindow::openCompareFilesDialog);
    QtUt::connect(m_model, &ListModel::rowsChanged, this, &SynchronizeFoldersWindow::onRowsChanged);
    QtUt::connect(m_quickFilterButton, &QPushButton::clicked, this, [this] {
        m_model->setQuickFilter(QString());
        updateQuickFilterButton();
    });

    QHBoxLayout* row1 = U::newRow();
    row1->addWidget(leftLabel);
    row1->addWidget(m_leftDirEdit);
    U::addGap(row1);
    row1->addWidget(rightLabel);
    row1->addWidget(m_rightDirEdit);
    QHBoxLayout* row2 = U::newRow();
    row2->addWidget(patternLabel);
    row2->addWidget(m_namePatternComboBox, 1);
    for (QCheckBox* box : {m_checkFileContentBox, m_checkSubfoldersBox, m_checkHiddenItemsBox, m_checkFilesOnlyBox}) {
        U::addGap(row2);
        row2->addWidget(box);
    }
    QHBoxLayout* row3 = U::newRow();
    row3->addWidget(m_compareButton);
    row3->addWidget(m_abortButton);
    row3->addWidget(m_synchronizeButton);
    U::addGap(row3);
    row3->addWidget(m_progressLabel);
    row3->addWidget(m_unreadLabel);
    row3->addStretch(1);
    row3->addWidget(m_quickFilterButton);
    row3->addWidget(m_filterButtonsWidget);
    layout()->addLayout(row1);
    layout()->addLayout(row2);
    layout()->addLayout(row3);
    layout()->addWidget(m_listView);

    // From here on the worker's slots run in the other thread when a signal calls them, and its
    // own signals come back through the event loop of this window's thread. moveToThread works
    // only on an object without a parent, so the worker must not be given one.
    m_worker.moveToThread(&m_workerThread);
    QtUt::connect(this, &SynchronizeFoldersWindow::compareStartRequested, &m_worker, &CompareFoldersWorker::start);
    QtUt::connect(&m_worker, &CompareFoldersWorker::progressReported, this,
                  &SynchronizeFoldersWindow::onCompareProgressReported);
    // Only stores the names. onCompareFinished calls showUnreadFolders, so a list delivered before
    // finished appears together with the results.
    QtUt::connect(&m_worker, &CompareFoldersWorker::foldersUnread, this,
                  [this](const QStringList& folders) { m_unreadFolders = folders; });
    QtUt::connect(&m_worker, &CompareFoldersWorker::finished, this, &SynchronizeFoldersWindow::onCompareFinished);
    m_workerThread.start(QThread::InheritPriority);

    QtUt::connect(m_leftDirEdit, &QLineEdit::textChanged, this, &SynchronizeFoldersWindow::updateControls);
    QtUt::connect(m_rightDirEdit, &QLineEdit::textChanged, this, &SynchronizeFoldersWindow::updateControls);

    m_compareButton->setDefault(true);
    HelpManager::registerHelpContext(this, QStringLiteral("compare_and_synchronize_folders"));

    // Gathers the texts that depend on the language. The form labels are known only to the
    // constructor, so their pointers are captured by value and stay usable after it returns.
    // showUnreadFolders belongs here because its text is put together from translated parts.
    Translator::install(this, [=, this] {
        retranslate();
        leftLabel->setText(tr("Left"));
        rightLabel->setText(tr("Right"));
        patternLabel->setText(Texts::get(Texts::Id::Filter));
        m_checkFileContentBox->setText(tr("check file content"));
        m_checkSubfoldersBox->setText(tr("check subfolders"));
        m_checkHiddenItemsBox->setText(tr("check hidden items"));
        m_checkFilesOnlyBox->setText(tr("check files only"));
        m_compareButton->setText(tr("Compare"));
        m_abortButton->setText(tr("Abort"));
        m_allButton->setText(tr("All"));
        showUnreadFolders();
        m_synchronizeButton->setText(tr("Synchronize..."));
    });

    WindowStatePersistor::watchGeometry(this, 0.5, 0.5);
}

// The order matters: abort comes first so that a running comparison can return to the thread's
// event loop, quit then ends that loop, and wait blocks until the thread is done. Without the
// wait, the worker and the thread object would be destroyed while the thread might still be using
// them.
SynchronizeFoldersWindow::~SynchronizeFoldersWindow()
{
    m_worker.abort();
    m_workerThread.quit();
    m_workerThread.wait();
}

// Fills both fields and puts the focus on Compare, but starts nothing. A changed text also runs
// updateControls through textChanged.
void SynchronizeFoldersWindow::setup(const Path& left, const Path& right)
{
    m_leftDirEdit->setPath(left);
    m_rightDirEdit->setPath(right);
    m_compareButton->setFocus();
}

void SynchronizeFoldersWindow::retranslate()
{
    setWindowTitle(QStringLiteral("%1 - %2 (%3)")
                       .arg(QCoreApplication::applicationName(), Texts::get(Texts::Id::CompareAndSynchronize),
                            Texts::get(Texts::Id::Experimental)));
}

// Checks both folders and starts a comparison only when every test passes. A refusal shows a
// warning, moves the focus to the field at fault if there is one, and leaves the options, the old
// results and the buttons as they were.
void SynchronizeFoldersWindow::startCompare()
{
    // Runs before the folders are checked, so the pattern is kept in the history even when the
    // comparison is refused.
    m_namePatternComboBox->saveHistory();
    const PathInfo leftInfo = Operations::getPathInfo(m_leftDirEdit->path(), this);
    const PathInfo rightInfo = Operations::getPathInfo(m_rightDirEdit->path(), this);
    const auto refuse = [this](const QString& text, QWidget* focus) {
        WidgetUtils::warning(this, text);
        if (focus)
            focus->setFocus();
    };
    if (!leftInfo.path.isDir())
        return refuse(tr("Invalid left folder."), m_leftDirEdit);
    if (!rightInfo.path.isDir())
        return refuse(tr("Invalid right folder."), m_rightDirEdit);
    if (leftInfo.path.isArchived())
        return refuse(Texts::get(Texts::Id::SearchInArchivesNotSupported), m_leftDirEdit);
    if (rightInfo.path.isArchived())
        return refuse(Texts::get(Texts::Id::SearchInArchivesNotSupported), m_rightDirEdit);
    // By identity, not by name: a link, a bind mount or another name of one
    // folder would pair every item with itself, and a folder inside the other
    // would have one tree's items in both.
    const QString left = CompareFoldersWorker::resolvedRoot(leftInfo).path.toString();
    const QString right = CompareFoldersWorker::resolvedRoot(rightInfo).path.toString();
    // Equal folders pass both one-way tests, so they must be caught first or they would be
    // reported as one inside the other. With /data/a on the left and /data on the right only the
    // first call holds, and the next test refuses with the focus on the left field.
    if (FileSystem::isSameOrInside(left, right) && FileSystem::isSameOrInside(right, left))
        return refuse(tr("The left folder is the same as the right folder."), nullptr);
    if (FileSystem::isSameOrInside(left, right))
        return refuse(tr("The left folder lies inside the right folder. A folder cannot be compared with a "
                         "folder that holds it."),
                      m_leftDirEdit);
    if (FileSystem::isSameOrInside(right, left))
        return refuse(tr("The right folder lies inside the left folder. A folder cannot be compared with a "
                         "folder that holds it."),
                      m_rightDirEdit);

    m_options.namePattern = m_namePatternComboBox->currentText();
    m_options.checkFileContent = m_checkFileContentBox->isChecked();
    m_options.checkSubfolders = m_checkSubfoldersBox->isChecked();
    m_options.checkHidden = m_checkHiddenItemsBox->isChecked();
    m_options.checkFilesOnly = m_checkFilesOnlyBox->isChecked();

    CoreObjects::history()->addUsedDir(leftInfo.path);
    CoreObjects::history()->addUsedDir(rightInfo.path);

    // Clears the old results before the worker starts, so that nothing from the previous pair of
    // folders stays in the list while the new one is compared. onCompareFinished brings the
    // buttons back.
    m_model->setEntries({});
    m_unreadFolders.clear();
    showUnreadFolders();
    m_compareButton->hide();
    m_abortButton->show();
    m_synchronizeButton->hide();
    m_filterButtonsWidget->hide();
    m_progressLabel->show();
    // The worker lives in another thread, so Qt queues the call with copies of the arguments.
    // Later changes to m_options do not reach the running comparison.
    emit compareStartRequested(leftInfo, rightInfo, m_options);
}

void SynchronizeFoldersWindow::onCompareProgressReported(const QString& text)
{
    m_progressLabel->setText(text);
}

// Ends the comparing phase that startCompare began. The entries must be in the model before
// updateFilterButtons, which counts them there, and the filter is back on All before the first row
// is made current.
void SynchronizeFoldersWindow::onCompareFinished(const QList<OB::SynchronizeFoldersEntry>& entries)
{
    m_compareButton->show();
    m_abortButton->hide();
    m_progressLabel->hide();
    m_progressLabel->clear();
    showUnreadFolders();
    m_model->setEntries(entries);
    const bool found = !entries.isEmpty();
    m_synchronizeButton->setVisible(found);
    m_filterButtonsWidget->setVisible(found);
    m_selectionInfoWidget->setVisible(found);
    updateFilterButtons();
    // Drops a state filter left from the previous comparison: the group unchecks the old button,
    // and the toggled handlers set the mask to all flags. If All is already checked, nothing is
    // emitted and the mask stays as it is.
    m_allButton->setChecked(true);
    // Entries may have been found and yet no row shown, for example when only the base entry came
    // back; then no row becomes current.
    m_listView->setCurrentIndex(m_model->itemCount() > 0 ? 0 : -1);
    if (found)
        m_listView->setFocus();
    else
        m_compareButton->setFocus();
}

// Shows the label only when folders are listed, with the count as its text and the names in the
// tool tip. With an empty list it returns early and leaves the old text in the hidden label.
void SynchronizeFoldersWindow::showUnreadFolders()
{
    m_unreadLabel->setVisible(!m_unreadFolders.isEmpty());
    if (m_unreadFolders.isEmpty())
        return;
    const int count = int(m_unreadFolders.size());
    m_unreadLabel->setText(tr("%n folder(s) not read", nullptr, count));
    const QString text = tr("%n folder(s) could not be read.", nullptr, count);
    // Limits the height of the tool tip. With 25 folders it lists the first 20 and adds a line for
    // 5 more; with exactly 20 it lists them all and adds no line.
    constexpr qsizetype shownLines = 20;
    QStringList lines = m_unreadFolders.mid(0, shownLines);
    if (m_unreadFolders.size() > shownLines)
        lines.append(tr("and %n more", nullptr, int(m_unreadFolders.size() - shownLines)));
    m_unreadLabel->setToolTip(text + QStringLiteral("\n\n") + lines.join(QLatin1Char('\n')));
}

// Opens the current row's pair for a closer look and does nothing without a current row. open()
// returns at once, so changes made in the dialog arrive later through progressReported and are
// written into the model.
void SynchronizeFoldersWindow::openCompareFilesDialog()
{
    if (!m_listView->hasCurrentIndex())
        return;
    auto* dialog = new CompareFilesDialog(m_model->leftBasePathInfo(), m_model->rightBasePathInfo(),
                                          m_model->item(m_listView->currentIndex()), this, m_model->entries());
    QtUt::connect(dialog, &CompareFilesDialog::progressReported, this,
                  &SynchronizeFoldersWindow::onSynchronizeProgressReported);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->open();
}

// Offers the selected rows to the dialog, or all shown rows when nothing is selected. With ten
// rows shown and three of them selected the dialog gets three entries, and without a selection it
// gets ten. Entries hidden by a filter are not passed on, because the loop walks rows and not the
// model's entries.
void SynchronizeFoldersWindow::openSynchronizeFoldersDialog()
{
    const bool selection = m_model->hasSelection();
    QList<SynchronizeFoldersEntry> entries;
    for (int row = 0; row < m_model->itemCount(); ++row) {
        const SynchronizeFoldersEntry& entry = m_model->item(row);
        if (!selection || entry.isSelected())
            entries.append(entry);
    }
    auto* dialog = new SynchronizeFoldersDialog(entries, selection, this);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    // The entries are read back from the dialog because the user may have changed them there.
    // Nothing is synchronised unless the dialog is accepted.
    QtUt::connect(dialog, &QDialog::accepted, this, [this, dialog] { synchronizeItems(dialog->entries()); });
    dialog->open();
}

// Starts a controller made for this one run. Compare and Synchronize are hidden until
// onSynchronizeFinished shows them again, so Enter finds neither of them in the meantime.
void SynchronizeFoldersWindow::synchronizeItems(const QList<OB::SynchronizeFoldersEntry>& entries)
{
    m_compareButton->hide();
    m_synchronizeButton->hide();
    m_abortButton->show();
    m_controller = new SynchronizeFoldersController(this);
    // Connected before start, so that a signal sent from within start is not missed.
    QtUt::connect(m_controller, &SynchronizeFoldersController::progressReported, this,
                  &SynchronizeFoldersWindow::onSynchronizeProgressReported);
    QtUt::connect(m_controller, &SynchronizeFoldersController::finished, this,
                  &SynchronizeFoldersWindow::onSynchronizeFinished);
    // Removes the controller once control is back in the event loop, after the finished handlers
    // have run; m_controller then becomes null by itself.
    QtUt::connect(m_controller, &SynchronizeFoldersController::finished, m_controller, &QObject::deleteLater);
    m_controller->start(m_model->leftBasePathInfo(), m_model->rightBasePathInfo(), entries);
}

// Serves both the controller and the file comparison dialog. The counts on the filter buttons are
// not refreshed here but in onSynchronizeFinished.
void SynchronizeFoldersWindow::onSynchronizeProgressReported(const QList<OB::SynchronizeFoldersEntry>& entries)
{
    m_model->updateEntries(entries);
}

// Returns the window to the phase after a comparison. The entries stay in the model, so another
// synchronisation can follow without comparing again.
void SynchronizeFoldersWindow::onSynchronizeFinished()
{
    m_abortButton->hide();
    m_compareButton->show();
    m_synchronizeButton->show();
    m_progressLabel->clear();
    // The run may have changed the states of entries, so the counts are taken anew. A checked
    // button whose count fell to zero is disabled but stays checked, and the list keeps its
    // filter.
    updateFilterButtons();
    m_listView->setFocus();
}

// Follows the shown rows and not all entries, since openSynchronizeFoldersDialog collects only
// shown rows and would have nothing to offer.
void SynchronizeFoldersWindow::onRowsChanged()
{
    m_synchronizeButton->setEnabled(m_model->itemCount() > 0);
}

// Asks only that both fields hold some text; whether they name usable folders is decided in
// startCompare.
void SynchronizeFoldersWindow::updateControls()
{
    m_compareButton->setEnabled(!m_leftDirEdit->text().isEmpty() && !m_rightDirEdit->text().isEmpty());
}

// Enables the button only if at least one entry has the state, and puts the label for that count
// into its tool tip.
void SynchronizeFoldersWindow::updateFilterButton(PushButton* button, CompareFilterFlags flag)
{
    // For All the value is a combination of flags and not a single state; the cast keeps all its
    // bits, so countIfFlag receives the whole mask.
    const CompareFilterFlag state = static_cast<CompareFilterFlag>(flag.toInt());
    const int count = m_model->countIfFlag(state);
    const QSignalBlocker blocker(button);
    button->setEnabled(count > 0);
    button->setToolTip(SynchronizeFoldersCommon::getLabel(state, count));
}

void SynchronizeFoldersWindow::updateFilterButtons()
{
    updateFilterButton(m_allButton, allCompareFilterFlags());
    updateFilterButton(m_equalButton, CompareFilterFlag::Equal);
    updateFilterButton(m_differentButton, CompareFilterFlag::Different);
    updateFilterButton(m_differentKindButton, CompareFilterFlag::DifferentKind);
    updateFilterButton(m_leftNewerButton, CompareFilterFlag::NewerLeft);
    updateFilterButton(m_rightNewerButton, CompareFilterFlag::NewerRight);
    updateFilterButton(m_rightOnlyButton, CompareFilterFlag::OnlyRight);
    updateFilterButton(m_leftOnlyButton, CompareFilterFlag::OnlyLeft);
    updateFilterButton(m_notReadButton, CompareFilterFlag::NotRead);
}

// Mirrors the model's quick filter on the button, which is visible only while there is text to
// clear. Call it after each change of the filter, since the model does not do it.
void SynchronizeFoldersWindow::updateQuickFilterButton()
{
    const QString text = m_model->quickFilter();
    m_quickFilterButton->setText(text);
    m_quickFilterButton->setDefault(true);
    m_quickFilterButton->setVisible(!text.isEmpty());
    m_quickFilterButton->setToolTip(TextMatching::quickFilterToolTip(text));
}

// After typing "a" and "b" the filter is "ab"; Backspace makes it "a", a second one empties it and
// hides the button, and a third is not taken. Keys that are not taken go on to the list.
bool SynchronizeFoldersWindow::handleQuickFilterKey(const QKeyEvent* event)
{
    const QString filter = m_model->quickFilter();
    if (event->modifiers() == Qt::NoModifier && event->key() == Qt::Key_Escape) {
        // With no filter to clear, Escape is left alone, so it can go on to keyPressEvent, which
        // closes the window. With a filter set, the first Escape only clears it.
        if (filter.isEmpty())
            return false;
        m_model->setQuickFilter(QString());
    } else if (event->modifiers() == Qt::NoModifier && event->key() == Qt::Key_Backspace) {
        if (filter.isEmpty())
            return false;
        m_model->setQuickFilter(filter.chopped(1));
    } else {
        // Shift is not refused, so capitals can be typed; the text is put in lower case below.
        if (event->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier))
            return false;
        const QString text = event->text().toLower();
        // Arrow and function keys carry no text and Enter carries a control character, so this
        // leaves them to the list.
        if (text.size() != 1 || !text.at(0).isPrint())
            return false;
        // A space can only continue a filter, not begin one, so with an empty filter the space bar
        // keeps its meaning in the list.
        if (filter.isEmpty() && text.at(0).isSpace())
            return false;
        m_model->setQuickFilter(filter + text);
    }
    updateQuickFilterButton();
    return true;
}

// Offers the actions that start from a side where the item exists. An entry with a null right path
// gets only the copy, move and delete actions of the left side.
void SynchronizeFoldersWindow::execContextMenu(const QContextMenuEvent* event, int row)
{
    // Copied, not referenced: exec runs an event loop of its own, in which queued signals can
    // change the model's entries while the menu is open.
    const SynchronizeFoldersEntry entry = m_model->item(row);
    QMenu menu(this);
    QAction* details = menu.addAction(tr("Show details"));
    QList<std::pair<QAction*, SynchronizeAction>> actions;
    const auto addEntry = [&](Texts::Id text, SynchronizeAction action) {
        actions.append({menu.addAction(Texts::get(text)), action});
    };
    // Where a side could not be read, nothing is offered: what it holds
    // there is not known.
    const bool known = entry.state != CompareFilterFlag::NotRead;
    if (known && !entry.left.path.isNull()) {
        menu.addSeparator();
        addEntry(Texts::Id::CopyToRight, SynchronizeAction::CopyToRight);
        addEntry(Texts::Id::MoveToRight, SynchronizeAction::MoveToRight);
        addEntry(Texts::Id::DeleteLeft, SynchronizeAction::DeleteLeft);
    }
    if (known && !entry.right.path.isNull()) {
        menu.addSeparator();
        addEntry(Texts::Id::CopyToLeft, SynchronizeAction::CopyToLeft);
        addEntry(Texts::Id::MoveToLeft, SynchronizeAction::MoveToLeft);
        addEntry(Texts::Id::DeleteRight, SynchronizeAction::DeleteRight);
    }
    const QAction* chosen = menu.exec(event->globalPos());
    // Null means the menu was closed without a choice.
    if (!chosen)
        return;
    if (chosen == details) {
        openCompareFilesDialog();
        return;
    }
    for (const auto& [action, synchronizeAction] : actions) {
        if (action == chosen) {
            // Passes the model's whole list along with the clicked entry, so the list given to
            // synchronizeItems is built from the full comparison and not just from the shown rows.
            synchronizeItems(SynchronizeFoldersCommon::entriesForAction(entry, synchronizeAction, m_model->entries()));
            return;
        }
    }
}

// Handles only the list's events. Returning true stops an event here; everything else goes to the
// base class.
bool SynchronizeFoldersWindow::eventFilter(QObject* watched, QEvent* event)
{
    if (watched != m_listView)
        return BaseMainWindow::eventFilter(watched, event);
    if (event->type() == QEvent::KeyPress) {
        if (handleQuickFilterKey(static_cast<QKeyEvent*>(event)))
            return true;
    } else if (event->type() == QEvent::ContextMenu) {
        const auto* menuEvent = static_cast<QContextMenuEvent*>(event);
        const int row = m_listView->indexAt(menuEvent->pos());
        // A negative row means that the click hit no item, so no menu is opened.
        if (row >= 0) {
            execContextMenu(menuEvent, row);
            return true;
        }
    }
    return BaseMainWindow::eventFilter(watched, event);
}

// Receives the keys that the focused child widget did not accept. Enter and Escape act on
// whichever button is visible, and so on the current phase.
void SynchronizeFoldersWindow::keyPressEvent(QKeyEvent* event)
{
    const int key = event->key();
    if (key == Qt::Key_Return || key == Qt::Key_Enter) {
        // Compare comes before Synchronize, so Enter reaches Synchronize only while Compare is
        // hidden or disabled. animateClick shows the press and triggers the click a moment later,
        // after this handler has returned.
        if (m_compareButton->isVisible() && m_compareButton->isEnabled()) {
            m_compareButton->animateClick();
            return;
        }
        if (m_synchronizeButton->isVisible() && m_synchronizeButton->isEnabled()) {
            m_synchronizeButton->click();
            return;
        }
    } else if (key == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
        // While Abort is visible, Escape presses it and the window stays open. Only otherwise does
        // Escape close the window.
        if (m_abortButton->isVisible() && m_abortButton->isEnabled()) {
            m_abortButton->click();
            return;
        }
        // Asks first only when rows are shown; an empty list is closed without a question.
        if (m_model->itemCount() > 0
            && !WidgetUtils::yesNoQuestion(this, windowTitle(), Texts::get(Texts::Id::CloseTheWindow), true))
            return;
        close();
    }
    BaseMainWindow::keyPressEvent(event);
}

}
