/*
 * Puts together one panel: the list view with its model, a bar of tool, folder and filter buttons,
 * a path editor that takes the bar's place, and a footer. Folder changes go through the view,
 * whose currentDirChanged signal then updates the folder buttons and actions and is passed on to
 * listeners. Sorting, view mode and filters work the same way: the model or view changes first and
 * the panel follows its signal. showPathEdit() and showPathButtons() swap the editor and the bar,
 * and event filters bring in drags, the toolbar's context menu and the editor's loss of focus.
 */
#include "gui/panel/dirlistpanel.h"

#include "core/paths/filenamecodec.h"
#include "core/paths/filesystem.h"
#include "core/paths/pathutils.h"
#include "core/paths/textmatching.h"
#include "core/paths/texts.h"
#include "core/paths/textutils.h"
#include "core/services/bookmarks.h"
#include "core/services/corepreferences.h"
#include "core/services/driveutils.h"
#include "core/services/filter.h"
#include "core/services/history.h"
#include "core/services/translator.h"
#include "core/tasks/archives/pathparser.h"
#include "core/tasks/coreobjects.h"
#include "cpputils/qtut.h"
#include "gui/dirlist/dirlistmodel.h"
#include "gui/dirlist/dirlistview.h"
#include "gui/dirlist/pathnavigationhistory.h"
#include "gui/foundation/action.h"
#include "gui/foundation/actionbutton.h"
#include "gui/foundation/box.h"
#include "gui/foundation/buttoniconupdater.h"
#include "gui/foundation/linepushbutton.h"
#include "gui/foundation/messagebox.h"
#include "gui/foundation/preferences.h"
#include "gui/foundation/shortcutmanager.h"
#include "gui/foundation/spacing.h"
#include "gui/foundation/toolbar.h"
#include "gui/foundation/widgetscrollarea.h"
#include "gui/foundation/widgetutils.h"
#include "gui/operations/operations.h"
#include "gui/panel/dirbuttonbox.h"
#include "gui/panel/dirlistcontextmenuhandler.h"
#include "gui/panel/dirlistoperations.h"
#include "gui/panel/dirpathlineedit.h"
#include "gui/panel/finddirdialog.h"
#include "gui/panel/panelfooter.h"

#include <QDragEnterEvent>
#include <QDragMoveEvent>
#include <QDropEvent>
#include <QFocusEvent>
#include <QHBoxLayout>
#include <QMimeData>
#include <QMouseEvent>
#include <QSettings>
#include <QTimer>
#include <QVBoxLayout>

namespace OB {

namespace {

// Written by the change handlers and read by loadFromSettings(). The keys name no panel, so panels
// using the same settings object share one entry each, and the last change wins.
const QString sortColumnKey = QStringLiteral("SortColumn");
const QString sortOrderKey = QStringLiteral("SortOrder");
const QString thumbnailModeKey = QStringLiteral("ThumbnailMode");

DirListPanel::BeforeGoing& beforeGoingHook()
{
    static DirListPanel::BeforeGoing hook;
    return hook;
}

// Texts up to 24 characters stay whole. Longer ones keep at most 12 at each end around three dots,
// so a label has no more than 27 before padding.
constexpr qsizetype maxButtonTextLength = 24;
constexpr qsizetype elidedPartLength = 12;

QString doubledAmpersands(QString text)
{
    // Qt takes a single "&" in a button's text as the mark of a mnemonic and hides it; a doubled
    // one is shown as one character.
    return text.replace(QLatin1Char('&'), QLatin1String("&&"));
}

// Whether a cut before `index` falls between the two halves of a doubled "&".
bool splitsAmpersandPair(const QString& text, qsizetype index)
{
    if (index <= 0 || index >= text.size() || text.at(index) != QLatin1Char('&'))
        return false;
    // Doubling makes every run of "&" even, so an odd number before the cut means that the cut
    // parts a pair. In "a&&b" a cut at 2 has one before it and splits the pair; in "&&&&" a cut at
    // 2 has two before it and does not.
    qsizetype run = 0;
    for (qsizetype i = index - 1; i >= 0 && text.at(i) == QLatin1Char('&'); --i)
        ++run;
    return run % 2 == 1;
}

QString buttonText(const QString& text)
{
    // Doubling has to come before shortening: the length limit and the cuts then apply to the text
    // the button really gets, and elidedButtonText() can keep the pairs whole.
    return QStringLiteral(" %1 ").arg(DirListPanel::elidedButtonText(doubledAmpersands(text)));
}

}

DirListPanel::DirListPanel(PanelMenuActions* actions, QWidget* parent)
    : QWidget(parent)
    , m_mainActions(actions)
    , m_model(new DirListModel(this))
    , m_view(new DirListView(this))
    , m_operations(new DirListOperations(m_view))
    , m_buttonBox(new DirButtonBox(nullptr))
    , m_pathBar(new QWidget(this))
    , m_pathEdit(new DirPathLineEdit(this))
{
    setFocusPolicy(Qt::ClickFocus);
    // Focus given to the panel lands on the list, so a plain setFocus() on the panel, as after a
    // click on a folder button, is enough to return the keys to the list.
    setFocusProxy(m_view);
    m_view->setContextMenuHandler(new DirListContextMenuHandler(m_view, actions));

    m_toolBar = new ToolBar(m_pathBar);
    m_buttonScrollArea = new WidgetScrollArea(m_buttonBox, m_pathBar);
    m_buttonScrollArea->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    m_buttonScrollArea->setStickToRightEdge(true);

    m_changeLocationAction = new Action(QStringLiteral("change-location.svg"), this);
    m_goBackwardAction = new Action(QStringLiteral("go-to-previous.svg"), this);
    m_goForwardAction = new Action(QStringLiteral("go-to-next.svg"), this);
    m_goToParentAction = new Action(QStringLiteral("go-to-parent.svg"), this);
    m_editBookmarkAction = new Action(QStringLiteral("non-bookmark.svg"), this);
    m_changeLocationButton = m_toolBar->addAction(m_changeLocationAction);
    m_goBackwardButton = m_toolBar->addAction(m_goBackwardAction);
    m_goForwardButton = m_toolBar->addAction(m_goForwardAction);
    m_goToParentButton = m_toolBar->addAction(m_goToParentAction);
    m_editBookmarkButton = m_toolBar->addAction(m_editBookmarkAction);

    m_filterButton = new LinePushButton(m_pathBar);
    m_quickFilterButton = new LinePushButton(m_pathBar);
    const std::pair<LinePushButton*, QString> filterButtons[] = {
        {m_filterButton, QStringLiteral("filter-on.svg")},
        {m_quickFilterButton, QStringLiteral("quick-filter.svg")},
    };
    for (const auto& [button, icon] : filterButtons) {
        // A click that clears a filter must not take the keyboard from the list.
        button->setFocusPolicy(Qt::NoFocus);
        new ButtonIconUpdater(button, icon, 1.0);
        button->hide();
    }

    auto* pathBarLayout = new QHBoxLayout(m_pathBar);
    Box(pathBarLayout, 0, Spacing::small()) << m_toolBar << m_buttonScrollArea << m_filterButton
                                            << m_quickFilterButton;
    // Drags over the bar arrive as events of m_pathBar; eventFilter() hands them to
    // pathBarEvent().
    m_pathBar->setAcceptDrops(true);
    m_pathBar->installEventFilter(this);
    m_toolBar->installEventFilter(this);

    auto* topRow = new QWidget(this);
    auto* topLayout = new QHBoxLayout(topRow);
    Box(topLayout, 0, Spacing::small()) << m_pathBar << m_pathEdit;
    auto* layout = new QVBoxLayout(this);
    Box(layout, 0, Spacing::small()) << topRow << m_view;

    QtUt::connect(m_model, &DirListModel::sortingChanged, this, &DirListPanel::onSortingChanged);
    QtUt::connect(m_model, &DirListModel::quickFilterChanged, this, &DirListPanel::onQuickFilterChanged);
    QtUt::connect(m_model, &DirListModel::filterChanged, this, &DirListPanel::onFilterChanged);

    QtUt::connect(m_view, &DirListView::currentDirChanged, this, &DirListPanel::onCurrentDirChanged);
    QtUt::connect(m_view, &DirListView::viewModeChanged, this, &DirListPanel::onViewModeChanged);
    // Set after the connections above, so that a signal the view or model sends at this point
    // already reaches the panel. The footer is made once the view has its model.
    m_view->setModel(m_model);
    m_footer = new PanelFooter(m_view);

    QtUt::connect(m_pathEdit, &DirPathLineEdit::confirmed, this, &DirListPanel::onDirPathEdited);
    QtUt::connect(m_pathEdit, &DirPathLineEdit::searchRequested, this, &DirListPanel::onDirPathEditSearchRequested);
    QtUt::connect(m_pathEdit, &DirPathLineEdit::canceled, this, &DirListPanel::showPathButtons);
    m_pathEdit->installEventFilter(this);
    m_pathEdit->hide();

    QtUt::connect(m_changeLocationAction, &QAction::triggered, this, &DirListPanel::changeLocation);
    QtUt::connect(m_goBackwardAction, &QAction::triggered, m_view, &DirListView::goBackward);
    QtUt::connect(m_goForwardAction, &QAction::triggered, m_view, &DirListView::goForward);
    QtUt::connect(m_goToParentAction, &QAction::triggered, m_view, &DirListView::goToParentDir);
    QtUt::connect(m_editBookmarkAction, &QAction::triggered, this,
                  [this] { Operations::editBookmark(currentDir(), window()); });
    PathNavigationHistory* history = m_view->navigationHistory();
    QtUt::connect(history, &PathNavigationHistory::canGoBackwardChanged, m_goBackwardAction, &QAction::setEnabled);
    QtUt::connect(history, &PathNavigationHistory::canGoForwardChanged, m_goForwardAction, &QAction::setEnabled);
    // The signals report later changes only, so the states at the start are read once here.
    m_goBackwardAction->setEnabled(history->canGoBackward());
    m_goForwardAction->setEnabled(history->canGoForward());

    QtUt::connect(m_buttonBox, &DirButtonBox::dirActivated, this, &DirListPanel::onDirButtonClicked);
    // When the row is wider than the bar, scrolling to its end keeps the current folder's button,
    // the last one, in sight.
    QtUt::connect(m_buttonBox, &DirButtonBox::pathChanged, m_buttonScrollArea, &WidgetScrollArea::scrollToEnd);

    QtUt::connect(m_quickFilterButton, &QPushButton::clicked, this, &DirListPanel::onQuickFilterButtonClicked);
    QtUt::connect(m_filterButton, &QPushButton::clicked, this, &DirListPanel::onFilterButtonClicked);

    // Without bookmarks the action simply stays in its form for adding.
    if (Bookmarks* bookmarks = CoreObjects::bookmarks())
        QtUt::connect(bookmarks, &Bookmarks::changed, this, &DirListPanel::updateEditBookmarkAction);
    Translator::install(this, [this] { retranslate(); });
    if (Preferences* preferences = Preferences::instance())
        QtUt::connect(preferences, &Preferences::toolbarsChanged, this, &DirListPanel::onToolbarPreferencesChanged);

    // These fit the buttons and actions to the current state and touch most of what was built
    // above, so they run last.
    onToolbarPreferencesChanged();
    updateEditBookmarkAction();
    updateGoToParentAction();
}

Path DirListPanel::currentDir() const
{
    return m_model->currentDir();
}

Path DirListPanel::currentPath() const
{
    return m_view->currentPath();
}

void DirListPanel::setCurrentDir(const Path& dir)
{
    // Called here as well as from onCurrentDirChanged(), so that the editor closes even when the
    // view is already in this folder and reports no change.
    showPathButtons();
    m_view->goToDir(dir);
}

// Goes as far as the text leads: when parsing fails, the path where it stopped is used; a file is
// replaced by its folder, so /docs/a.txt leads to /docs; and if nothing is left, the fallback
// folder is opened.
void DirListPanel::setCurrentDir(const QString& text)
{
    const ParseResult parsed = PathParser::parsePath(text, nullptr);
    Path path = parsed.result.isOk() ? parsed.pathInfo.path : parsed.stopPath;
    if (!path.isNull() && path.isFile())
        path = path.parent();
    if (path.isNull())
        path = PathUtils::getFallbackDir();
    m_view->goToDir(path);
}

void DirListPanel::goToPath(const Path& path)
{
    showPathButtons();
    m_view->goToPath(path);
}

bool DirListPanel::isActive() const
{
    return m_view->isCurrentRowHighlighted();
}

void DirListPanel::setActive(bool active)
{
    ShortcutManager* manager = ShortcutManager::instance();
    // Keys are bound to the active panel alone. If the actions of two panels held the same key, Qt
    // would treat it as ambiguous and trigger neither. Without a manager the pointers are null as
    // well.
    const std::pair<Action*, const Shortcut*> bindings[] = {
        {m_changeLocationAction, manager ? &manager->m_changeLocation : nullptr},
        {m_goBackwardAction, manager ? &manager->m_goToPreviousLocation : nullptr},
        {m_goForwardAction, manager ? &manager->m_goToNextLocation : nullptr},
        {m_goToParentAction, manager ? &manager->m_goToParent : nullptr},
        {m_editBookmarkAction, manager ? &manager->m_editBookmark : nullptr},
    };
    for (const auto& [action, shortcut] : bindings)
        action->bindShortcut(active ? shortcut : nullptr);
    m_view->setCurrentRowHighlighted(active);
    m_buttonBox->setActive(active);
    m_filterButton->setDefault(active);
    m_quickFilterButton->setDefault(active);
    // An editor left open is closed when the panel gains or loses its active state.
    showPathButtons();
}

QList<Action*> DirListPanel::panelActions() const
{
    return {m_changeLocationAction, m_goBackwardAction, m_goForwardAction, m_goToParentAction, m_editBookmarkAction};
}

QList<ActionButton*> DirListPanel::panelActionButtons() const
{
    return {m_changeLocationButton, m_goBackwardButton, m_goForwardButton, m_goToParentButton, m_editBookmarkButton};
}

void DirListPanel::changeLocation()
{
    // The editor opens blank here, with the current folder only highlighted in the popup;
    // editLocation() puts the current path into the editor instead.
    m_pathEdit->setPath(Path());
    showPathEdit();
    // The bar has just been hidden under the pointer, so the button may get no leave event and
    // would still look hovered when the bar returns.
    m_changeLocationButton->setAttribute(Qt::WA_UnderMouse, false);
    m_changeLocationButton->update();
}

void DirListPanel::editLocation()
{
    m_pathEdit->setPath(currentDir());
    showPathEdit();
}

void DirListPanel::loadFromSettings()
{
    QSettings* settings = CoreObjects::settings();
    // The panel's entry counts only while the preference is to remember the mode for panels;
    // otherwise the view keeps the mode it has.
    if (Preferences::thumbnailMode.value() == ThumbnailMode::RememberForPanels
        && settings->value(thumbnailModeKey, false).toBool())
        m_view->setViewMode(ViewMode::Thumbnails);
    int column = settings->value(sortColumnKey, 0).toInt();
    // A column that no longer exists (permissions hidden since) sorts by name.
    if (column < 0 || column >= m_model->columnCount())
        column = 0;
    // Anything but the stored value of DescendingOrder gives ascending order, so a missing or
    // damaged entry cannot yield an invalid one.
    const Qt::SortOrder order =
        settings->value(sortOrderKey, 0).toInt() == Qt::DescendingOrder ? Qt::DescendingOrder : Qt::AscendingOrder;
    m_model->setSorting(column, order);
}

QString DirListPanel::elidedButtonText(const QString& text)
{
    if (text.size() <= maxButtonTextLength)
        return text;
    // With 30 characters the head is 0 to 11 and the tail starts at 18. If a cut parts a doubled
    // "&", the head ends one earlier or the tail starts one later, so the whole pair is dropped; a
    // lone half would turn the next character into a mnemonic.
    qsizetype headEnd = elidedPartLength;
    if (splitsAmpersandPair(text, headEnd))
        --headEnd;
    qsizetype tailStart = text.size() - elidedPartLength;
    if (splitsAmpersandPair(text, tailStart))
        ++tailStart;
    return text.left(headEnd) + QLatin1String("...") + text.mid(tailStart);
}

void DirListPanel::onSortingChanged()
{
    QSettings* settings = CoreObjects::settings();
    settings->setValue(sortColumnKey, m_model->sortColumn());
    settings->setValue(sortOrderKey, int(m_model->sortOrder()));
}

void DirListPanel::onViewModeChanged()
{
    const bool thumbnails = m_view->viewMode() != ViewMode::List;
    // The preference decides where the choice is kept: with the current folder, in the entry
    // loadFromSettings() reads, or nowhere.
    switch (Preferences::thumbnailMode.value()) {
    case ThumbnailMode::RememberForFolders:
        Preferences::setThumbnailMode(currentDir(), thumbnails);
        break;
    case ThumbnailMode::RememberForPanels:
        CoreObjects::settings()->setValue(thumbnailModeKey, thumbnails);
        break;
    case ThumbnailMode::DoNotRemember:
        break;
    }
}

void DirListPanel::onQuickFilterChanged(const QString& text)
{
    if (text.isEmpty()) {
        m_quickFilterButton->setText(QString());
        m_quickFilterButton->setToolTip(QString());
        m_quickFilterButton->hide();
    } else {
        m_quickFilterButton->setText(buttonText(text));
        // Hidden and shown so that the bar lays out for the new width.
        m_quickFilterButton->hide();
        m_quickFilterButton->show();
    }
    updateQuickFilterToolTip();
}

// Reads the filter from the model and not from a parameter, so that retranslate() can also call it
// to renew the text in the new language.
void DirListPanel::updateQuickFilterToolTip()
{
    const QString filter = m_model->quickFilter();
    m_quickFilterButton->setToolTip(filter.isEmpty() ? QString() : TextMatching::quickFilterToolTip(filter));
}

void DirListPanel::onFilterChanged()
{
    const Filter& filter = m_model->filter();
    if (filter.isNull()) {
        m_filterButton->setText(QString());
        m_filterButton->setToolTip(QString());
        m_filterButton->hide();
        return;
    }
    // The label lists predefined filters, then extensions, then dates: the extensions txt and pdf
    // become "*.txt *.pdf". The button gets a shortened form, the tooltip the whole text.
    QStringList parts = filter.predefinedFilters();
    for (const QString& extension : filter.extensions())
        parts.append(QStringLiteral("*.%1").arg(extension));
    for (const QDate& date : filter.dates())
        parts.append(CorePreferences::formatDate(date, false));
    const QString joined = parts.join(QLatin1Char(' '));
    m_filterButton->setText(buttonText(joined));
    m_filterButton->setToolTip(Texts::get(Texts::Id::Filter) + QLatin1String(": ") + joined);
    m_filterButton->hide();
    m_filterButton->show();
}

// Runs for each folder change the view reports, whoever started it. The panel's own parts are
// updated before the signal goes out, so listeners find them matching the new folder.
void DirListPanel::onCurrentDirChanged(const Path& dir)
{
    m_buttonBox->setPath(dir);
    showPathButtons();
    updateEditBookmarkAction();
    updateGoToParentAction();
    emit currentDirChanged(dir);
}

// Reads the typed text as a bookmark's name first, then as a path, and offers a folder search if
// it is neither. After a parse error, a cancelled question or a path that does not exist, the
// editor stays open with the text, ready to be corrected.
void DirListPanel::onDirPathEdited(const QString& typed)
{
    if (typed.isEmpty()) {
        showPathButtons();
        return;
    }
    QString text = typed;
    if (Bookmarks* bookmarks = CoreObjects::bookmarks()) {
        // A bookmark's name wins over a path: with a bookmark called "docs", typing docs goes to
        // its target even if the current folder contains a docs folder.
        const Bookmark bookmark = bookmarks->findByName(typed, Qt::CaseInsensitive);
        if (!bookmark.path.isNull())
            text = bookmark.path.asString();
    }
    const QString normalized = PathUtils::normalizePath(text, currentDir());
    if (!Path::isAbsolutePath(normalized)) {
        // The question and the search use the text as typed, not the normalized one. The editor
        // closes whatever the answer.
        if (WidgetUtils::yesNoQuestion(window(), tr("Do you want to search for folder \"%1\"?").arg(typed), true))
            FindDirDialog::startSearch(typed);
        showPathButtons();
        return;
    }

    const ParseResult parsed = Operations::parsePath(normalized, window());
    if (parsed.result.hasAnyError()) {
        WidgetUtils::warning(window(), parsed.result.errorMessage());
        return;
    }
    // The user's own cancelling needs no message.
    if (parsed.result.isCanceledByUser())
        return;
    Path path = parsed.pathInfo.path;
    // An ending separator asks for an archive's contents: a.zip/ is turned into the archive's root
    // and entered, while a.zip alone is shown as an item in its folder.
    if (!path.isNull() && path.isFile() && TextUtils::endsWithSeparator(normalized)
        && CorePreferences::isEnabledArchiveFormat(path))
        path = Path::archiveRoot(path);
    // Parsing may end without an error and still find nothing; the null path is the sign of that.
    if (path.isNull()) {
        MessageBox box(MessageBox::Warning, this);
        box.setText(Texts::get(Texts::Id::PathDoesNotExist), Qt::PlainText);
        box.setDetail(Texts::get(Texts::Id::Path), FileNameCodec::displayText(normalized));
        box.setOkButton();
        box.exec();
        return;
    }

    CoreObjects::history()->addUsedDir(path);
    if (beforeGoingHook())
        beforeGoingHook()(path);
    // Files and app bundles are selected in the folder that holds them; everything else is
    // entered.
    const bool done = path.isFile() || FileSystem::isAppBundle(path)
        ? m_view->goToItem(path, ListView::ScrollToCenter)
        : m_view->goToDir(path);
    if (done)
        showPathButtons();
    else
        refocusPathEdit();
}

void DirListPanel::setBeforeGoingHook(BeforeGoing hook)
{
    beforeGoingHook() = std::move(hook);
}

void DirListPanel::refocusPathEdit()
{
    // Delayed until control is back in the event loop, so that it follows focus changes still
    // under way. With the editor as context, the call is dropped if the editor is destroyed first.
    QTimer::singleShot(0, m_pathEdit, [edit = m_pathEdit] {
        edit->setFocus();
        edit->selectAll();
    });
}

void DirListPanel::onDirPathEditSearchRequested(const QString& text)
{
    FindDirDialog::startSearch(text);
    m_pathEdit->setPath(currentDir());
    showPathButtons();
}

void DirListPanel::onDirButtonClicked(const Path& path)
{
    setCurrentDir(path);
    setFocus();
}

void DirListPanel::onQuickFilterButtonClicked()
{
    // Only the filter is cleared here; the model's signal then leads to onQuickFilterChanged(),
    // which hides the button. The other filter button works likewise through onFilterChanged().
    m_view->setQuickFilter(QString());
}

void DirListPanel::onFilterButtonClicked()
{
    m_view->setFilter(Filter());
}

void DirListPanel::onToolbarPreferencesChanged()
{
    using Position = Preferences::ActionPosition;
    const bool location = Preferences::changeLocationActionPosition.value() == Position::PanelToolBar;
    const bool history = Preferences::backwardAndForwardActionsPosition.value() == Position::PanelToolBar;
    const bool parent = Preferences::goToParentActionPosition.value() == Position::PanelToolBar;
    const bool bookmark = Preferences::bookmarkActionPosition.value() == Position::PanelToolBar;
    // Hidden while the buttons change and shown again only if at least one belongs here, so an
    // empty toolbar takes no room in the bar.
    m_toolBar->hide();
    m_changeLocationButton->setVisible(location);
    m_goBackwardButton->setVisible(history);
    m_goForwardButton->setVisible(history);
    m_goToParentButton->setVisible(parent);
    m_editBookmarkButton->setVisible(bookmark);
    if (location || history || parent || bookmark)
        m_toolBar->show();
}

// One action serves for adding and editing, and only its text and icon tell which. It has to be
// called after a change of folder, bookmarks or language; a null folder or missing bookmarks count
// as not bookmarked.
void DirListPanel::updateEditBookmarkAction()
{
    Bookmarks* bookmarks = CoreObjects::bookmarks();
    const bool bookmarked = bookmarks && !currentDir().isNull() && bookmarks->contains(currentDir());
    m_editBookmarkAction->setText(Texts::get(bookmarked ? Texts::Id::EditBookmark : Texts::Id::AddBookmark)
                                  + QLatin1String("..."));
    m_editBookmarkAction->setIconName(bookmarked ? QStringLiteral("bookmark.svg") : QStringLiteral("non-bookmark.svg"),
                                      1.0);
}

void DirListPanel::updateGoToParentAction()
{
    m_goToParentAction->setEnabled(DriveUtils::canGoToParentFolder(currentDir()));
}

void DirListPanel::retranslate()
{
    m_changeLocationAction->setText(Texts::get(Texts::Id::ChangeLocation));
    m_goBackwardAction->setText(Texts::get(Texts::Id::GoToPreviousLocation));
    m_goForwardAction->setText(Texts::get(Texts::Id::GoToNextLocation));
    m_goToParentAction->setText(Texts::get(Texts::Id::GoToParentFolder));
    // This text depends on the bookmark state, so it cannot be set directly like those above.
    updateEditBookmarkAction();
    updateQuickFilterToolTip();
}

// The order matters: a hidden widget does not receive focus at once, so the editor is shown first,
// and the current folder is highlighted after the popup has been opened.
void DirListPanel::showPathEdit()
{
    m_pathBar->hide();
    m_pathEdit->setHistoryPreferred(false);
    m_pathEdit->show();
    m_pathEdit->setFocus();
    m_pathEdit->showPopup();
    m_pathEdit->highlightPathInPopup(currentDir());
}

// Can be called at any time, also while the bar is already shown. The focus moves with
// OtherFocusReason, which eventFilter() passes over, so the editor's loss of focus does not lead
// back into this method.
void DirListPanel::showPathButtons()
{
    m_pathEdit->clear();
    // Hidden with the keyboard, the editor would hand it to the next widget:
    // the other panel. The keys belong to this panel's list, also when the
    // window is not active at the moment.
    if (window()->focusWidget() == m_pathEdit)
        m_view->setFocus(Qt::OtherFocusReason);
    m_pathEdit->hide();
    m_pathBar->show();
}

bool DirListPanel::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_pathBar)
        return pathBarEvent(event) || QWidget::eventFilter(watched, event);
    if (watched == m_toolBar && event->type() == QEvent::ContextMenu) {
        Operations::execToolBarsContextMenu(window());
        return false;
    }
    if (watched == m_pathEdit && event->type() == QEvent::FocusOut && m_pathEdit->isVisible()) {
        // Only a click elsewhere or the Tab key closes the editor. Other reasons, such as another
        // window becoming active or a popup opening, leave it and its text in place.
        switch (static_cast<QFocusEvent*>(event)->reason()) {
        case Qt::MouseFocusReason:
        case Qt::TabFocusReason:
        case Qt::BacktabFocusReason:
            showPathButtons();
            break;
        default:
            break;
        }
    }
    return QWidget::eventFilter(watched, event);
}

// Lets a single file or folder be dropped on the bar to go there, with a floating button showing
// its name during the drag. True means the event is used up and gets no further handling.
bool DirListPanel::pathBarEvent(QEvent* event)
{
    switch (event->type()) {
    case QEvent::DragEnter: {
        auto* drag = static_cast<QDragEnterEvent*>(event);
        const QMimeData* data = drag->mimeData();
        const PathInfos infos =
            data && data->hasUrls() ? Operations::urlsToPathInfos(data->urls(), window()) : PathInfos();
        // The panel can go to one place only, so a drag of two files is refused, as is one without
        // URLs.
        if (infos.size() == 1) {
            drag->acceptProposedAction();
            deleteDropButton();
            auto* button = new LinePushButton(FileNameCodec::displayText(infos.first().path.name()), nullptr);
            // The button is a window of its own without a parent, so the panel's edges do not clip
            // it, and nothing but deleteDropButton() frees it here: on leaving, on dropping and
            // before a new one is made.
            button->setWindowFlags(Qt::Tool | Qt::FramelessWindowHint);
            button->setAttribute(Qt::WA_TranslucentBackground);
            button->setAttribute(Qt::WA_TransparentForMouseEvents);
            button->adjustSize();
            m_dropButton = button;
        } else {
            drag->ignore();
        }
        return true;
    }
    case QEvent::DragMove: {
        auto* drag = static_cast<QDragMoveEvent*>(event);
        // Without a button DragEnter has refused the data, and the move is not accepted either.
        if (m_dropButton) {
            drag->acceptProposedAction();
            const QPoint global = m_pathBar->mapToGlobal(drag->position().toPoint());
            // Centres the button on the pointer: at 300, 200 a button of 80 by 20 gets its corner
            // at 260, 190. It is moved before it is shown, so it does not appear elsewhere first.
            m_dropButton->move(global - QPoint(m_dropButton->width() / 2, m_dropButton->height() / 2));
            m_dropButton->show();
        }
        return true;
    }
    case QEvent::DragLeave:
        deleteDropButton();
        return true;
    case QEvent::Drop: {
        auto* drop = static_cast<QDropEvent*>(event);
        const QMimeData* data = drop->mimeData();
        if (data && data->hasUrls()) {
            // The URLs are resolved again for the drop, so the target does not depend on anything
            // kept from DragEnter.
            const PathInfos infos = Operations::urlsToPathInfos(data->urls(), window());
            if (infos.size() == 1) {
                goToPath(infos.first().path);
                setFocus();
            }
        }
        deleteDropButton();
        return true;
    }
    default:
        return false;
    }
}

QWidget* DirListPanel::floatingDropButton() const
{
    return m_dropButton.data();
}

void DirListPanel::deleteDropButton()
{
    // Deleting null does nothing, so callers need no check. m_dropButton is not reset here, so its
    // type must be a guarded pointer that turns null by itself: DragMove tests it afterwards.
    delete m_dropButton.data();
}

void DirListPanel::mousePressEvent(QMouseEvent* event)
{
    // A press on the panel outside its child widgets brings a hidden or partly hidden current row
    // to the centre; a fully visible one leaves the scroll position alone.
    if (!m_view->isCurrentRowFullyVisible())
        m_view->scrollCurrentIndexToCenter();
    event->accept();
}

}
