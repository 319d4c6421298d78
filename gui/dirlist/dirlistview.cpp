/*
 * Turns keys, swipes, history steps and drops into folder changes, filter changes and drop
 * requests. Folder changes meet in setCurrentDir, which lets the model list and shows its errors.
 * The model's currentDirChanged leads to onCurrentDirChanged, which goes to row 0, so whoever
 * wants another row picks it after setCurrentDir succeeded. The go functions first store the old
 * folder and item in the history. The parent row carries the path of the current folder itself,
 * and several functions recognise it by that.
 */
#include "gui/dirlist/dirlistview.h"

#include "core/paths/pathutils.h"
#include "core/paths/textmatching.h"
#include "core/services/broadcast.h"
#include "core/services/corepreferences.h"
#include "core/tasks/coreobjects.h"
#include "cpputils/qtut.h"
#include "gui/dirlist/dirlistitem.h"
#include "gui/dirlist/dirlistmodel.h"
#include "gui/dirlist/pathnavigationhistory.h"
#include "gui/foundation/folderviewmemory.h"
#include "gui/foundation/messagebox.h"
#include "gui/foundation/preferences.h"
#include "gui/foundation/scopedcursoroverride.h"
#include "gui/foundation/swipedetector.h"

#include <QDragMoveEvent>
#include <QDropEvent>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QMimeData>
#include <QTimerEvent>

namespace OB {

namespace {

// Holding Backspace to delete typed text must not leave the folder.
constexpr int backspaceBlockMs = 1000;

}

DirListView::DirListView(QWidget* parent) : BaseDirListView(true, parent)
{
    setAcceptDrops(true);
    m_history = new PathNavigationHistory(this);
    QtUt::connect(m_history, &PathNavigationHistory::currentPathChanged, this,
                  &DirListView::onNavigationPathChanged);
    auto* swipes = new SwipeDetector(this);
    connect(swipes, &SwipeDetector::swipedLeft, this, &DirListView::goForward);
    connect(swipes, &SwipeDetector::swipedRight, this, &DirListView::goBackward);
}

// Null while the view holds no DirListModel. keyPressEvent tests this once for handleNavigationKey
// and appendToQuickFilter, which use the model unchecked.
DirListModel* DirListView::model() const
{
    return qobject_cast<DirListModel*>(BaseDirListView::model());
}

void DirListView::setModel(DirListModel* model)
{
    BaseDirListView::setModel(model);
    if (model) {
        connect(CoreObjects::broadcast(), &Broadcast::refreshingResumed, model, &DirListModel::requestRefresh);
        connect(model, &DirListModel::dirContentChanged, this, &DirListView::onDirContentChanged);
        connect(model, &DirListModel::currentDirChanged, this, &DirListView::onCurrentDirChanged);
    }
}

Path DirListView::currentDir() const
{
    return model() ? model()->currentDir() : Path();
}

bool DirListView::setCurrentDir(const Path& dir)
{
    if (!model())
        return false;
    Result result;
    {
        // The inner block ends before the error box opens, so the box does not appear under the
        // wait cursor.
        ScopedCursorOverride cursor(Qt::WaitCursor);
        result = model()->setCurrentDir(dir);
    }
    if (result.isOk()) {
        // Only after success: a folder that failed to list must not change the order of the one
        // still shown.
        if (Preferences::sortingMode.value() == SortingMode::RememberForFolders) {
            const Sorting sorting = Preferences::sortingForFolder(dir);
            model()->setSorting(sorting.column, sorting.order);
        }
        return true;
    }
    // A listing that the user canceled also answers false, but without a box.
    if (!result.isCanceledByUser()) {
        WarningMessageBox box(this);
        box.setText(result.errorMessage(), Qt::PlainText);
        box.exec();
    }
    return false;
}

// Must run before the folder changes: afterwards currentDir and currentPath describe the new
// folder, and the item to come back to is lost.
void DirListView::updateNavigationPath()
{
    m_history->updatePath(currentDir(), currentPath());
}

bool DirListView::goToDir(const Path& dir)
{
    updateNavigationPath();
    return setCurrentDir(dir);
}

bool DirListView::goToPath(const Path& path)
{
    if (path.isFile())
        return goToItem(path, ScrollToCenter);
    updateNavigationPath();
    return setCurrentDir(path);
}

// Climbs from the path until its parent is the current folder. With /a shown, /a/b/c has the
// parent /a/b, so the loop goes on with /a/b, whose parent matches, and b becomes current. A path
// that runs out of parents changes nothing.
void DirListView::activatePath(Path path)
{
    const Path current = currentDir();
    if (current.isNull())
        return;
    while (!path.isNull()) {
        if (path.hasParent() && path.parent() == current) {
            goToItem(path, ScrollIntoViewLeast);
            return;
        }
        path = path.hasParent() ? path.parent() : Path();
    }
}

bool DirListView::goToItem(const Path& item, ScrollMode mode)
{
    updateNavigationPath();
    // Without a parent there is no folder to select the item in, so the item itself is opened as
    // the folder.
    if (!item.hasParent())
        return setCurrentDir(item);
    if (!setCurrentDir(item.parent()))
        return false;
    setCurrentItem(item, mode);
    return true;
}

// The folder being left becomes the current item of its parent: from /a/b the list goes to /a with
// b current. Without a parent the answer is false, which lets Backspace and Left pass the key on.
bool DirListView::goToParentDir()
{
    updateNavigationPath();
    const Path dir = currentDir();
    if (dir.isNull() || !dir.hasParent())
        return false;
    // Leaving an archive selects the archive file in its folder.
    const Path item = dir.isArchiveRoot() ? Path::fromString(dir.archiveFile().asString(), false) : dir;
    if (!setCurrentDir(dir.parent()))
        return false;
    setCurrentItem(item, ScrollToCenter);
    return true;
}

bool DirListView::goBackward()
{
    return navigate(false);
}

bool DirListView::goForward()
{
    return navigate(true);
}

// The history reports its step through onNavigationPathChanged, where the listing can still fail,
// so success is judged by whether the folder differs afterwards. A step that stays in the same
// folder answers false.
bool DirListView::navigate(bool forward)
{
    updateNavigationPath();
    const Path before = currentDir();
    if (forward)
        m_history->goForward();
    else
        m_history->goBackward();
    return currentDir() != before;
}

void DirListView::onNavigationPathChanged(const Path& dir, const QString& itemName)
{
    if (!setCurrentDir(dir))
        return;
    // In the other modes the list stays on the row that onCurrentDirChanged chose.
    if (Preferences::goBackOrForwardMode.value() != Preferences::GoBackOrForwardMode::GoToItem)
        return;
    const int row = model()->findItemByName(itemName);
    if (row >= 0)
        setCurrentIndex(row);
}

// The view mode is set first, so that row 0 is made current and centred in the mode the folder is
// shown in. RememberForPanels keeps the mode the panel already has.
void DirListView::onCurrentDirChanged(const Path& dir)
{
    switch (Preferences::thumbnailMode.value()) {
    case ThumbnailMode::RememberForFolders:
        setViewMode(Preferences::hasThumbnailMode(dir) ? ViewMode::Thumbnails : ViewMode::List);
        break;
    case ThumbnailMode::DoNotRemember:
        setViewMode(ViewMode::List);
        break;
    case ThumbnailMode::RememberForPanels:
        break;
    }
    setCurrentIndex(0);
    scrollCurrentIndexToCenter();
    setSelectionMode(false);
    m_history->appendDirPath(dir);
    emit currentDirChanged(dir);
}

void DirListView::onDirContentChanged()
{
    restoreCurrentItem(true);
}

void DirListView::setQuickFilter(const QString& text)
{
    if (!model())
        return;
    model()->setQuickFilter(text);
    onFilterChanged();
}

void DirListView::setFilter(const Filter& filter)
{
    if (!model())
        return;
    model()->setFilter(filter);
    onFilterChanged();
}

void DirListView::onFilterChanged()
{
    restoreCurrentItem(false);
    // Without the focus, the scroll position stays as restoreCurrentItem left it.
    if (hasFocus())
        scrollCurrentIndexToCenter();
}

void DirListView::applyQuickFilter(const QString& text)
{
    setQuickFilter(text);
    DirListModel* m = model();
    if (!m)
        return;
    // The stars belong to the filter, not to the names: "ab*" is compared as "ab". The rows are
    // counted after filtering, so the search sees only what is left.
    const QString term = QString(text).remove(QLatin1Char('*'));
    const int count = m->itemCount();
    const auto choose = [&](const std::function<bool(const QString&)>& matches) {
        // The current item stays if it matches, so typing on does not jump away from it; otherwise
        // the first matching row is taken.
        if (hasCurrentIndex() && matches(m->item(currentIndex()).pathInfo.path.baseName()))
            return true;
        for (int row = 0; row < count; ++row) {
            if (matches(m->item(row).pathInfo.path.baseName())) {
                setCurrentIndex(row);
                return true;
            }
        }
        return false;
    };
    // A name that begins with the term wins over a word inside a name, even if that means leaving
    // the current item: for "re", "readme" is preferred to a current "my report".
    if (choose([&](const QString& name) { return name.startsWith(term, Qt::CaseInsensitive); }))
        return;
    choose([&](const QString& name) { return TextMatching::wordStartMatch(name, term); });
}

void DirListView::collectDirInfo()
{
    if (!model())
        return;
    ScopedCursorOverride cursor(Qt::WaitCursor);
    model()->collectDirInfo(currentIndex());
}

// On the parent row the current path equals the folder's own path; opening it as an ordinary item
// would list the same folder again instead of going up.
void DirListView::openCurrentItem()
{
    if (model() && hasCurrentIndex() && currentPath() == currentDir()) {
        goToParentDir();
        return;
    }
    BaseDirListView::openCurrentItem();
}

bool DirListView::event(QEvent* event)
{
    // Accepting the override makes Qt deliver Backspace as a key press. Otherwise a shortcut on
    // that key would take it while there is still typed text to delete.
    if (event->type() == QEvent::ShortcutOverride && model() && !model()->quickFilter().isEmpty()
        && static_cast<QKeyEvent*>(event)->key() == Qt::Key_Backspace) {
        event->accept();
        return true;
    }
    if (event->type() == QEvent::Timer && static_cast<QTimerEvent*>(event)->timerId() == m_backspaceTimer.timerId()) {
        // A QBasicTimer repeats until stopped; one shot is enough to lift the block.
        m_backspaceTimer.stop();
        m_backspaceBlocked = false;
        return true;
    }
    return BaseDirListView::event(event);
}

// The order decides who gets a key: shortcuts with Ctrl, Alt or Meta go to the base view, "?" is
// swallowed, "*" switches the star at the end of a filter ("ab" to "ab*" and back), then come
// navigation and typing. With an empty filter "*" does nothing.
void DirListView::keyPressEvent(QKeyEvent* event)
{
    DirListModel* m = model();
    if (!m)
        return;
    if (event->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier)) {
        BaseDirListView::keyPressEvent(event);
        return;
    }
    if (event->text() == QLatin1String("?"))
        return;
    if (event->text() == QLatin1String("*")) {
        QString filter = m->quickFilter();
        if (!filter.isEmpty()) {
            if (filter.endsWith(QLatin1Char('*')))
                filter.chop(1);
            else
                filter.append(QLatin1Char('*'));
            setQuickFilter(filter);
        }
        return;
    }
    if (!(event->modifiers() & Qt::ShiftModifier) && handleNavigationKey(event))
        return;
    appendToQuickFilter(event);
}

bool DirListView::handleNavigationKey(QKeyEvent* event)
{
    DirListModel* m = model();
    const bool list = viewMode() == ViewMode::List;
    switch (event->key()) {
    // Each press undoes one layer, the first that applies, so a quick filter and a list filter
    // take two presses. The key counts as handled even when nothing is left to undo.
    case Qt::Key_Escape:
        if (hasSelectionMode())
            setSelectionMode(false);
        else if (!m->quickFilter().isEmpty())
            setQuickFilter(QString());
        else if (!m->filter().isNull())
            setFilter(Filter());
        else if (m->hasSelection())
            m->clearSelection();
        return true;
    // The star is deleted like a letter: "a*" becomes "a", then empty. The press that empties the
    // filter starts the block, and a press during it is ignored instead of leaving the folder.
    case Qt::Key_Backspace:
        if (!m->quickFilter().isEmpty()) {
            QString filter = m->quickFilter();
            filter.chop(1);
            setQuickFilter(filter);
            m_backspaceBlocked = filter.isEmpty();
            if (m_backspaceBlocked)
                m_backspaceTimer.start(backspaceBlockMs, this);
            else
                m_backspaceTimer.stop();
        } else if (m_backspaceBlocked || !goToParentDir()) {
            event->ignore();
        }
        return true;
    case Qt::Key_Left:
        // In thumbnails Left and Right are refused here and, having no printable text, reach the
        // base view through appendToQuickFilter.
        if (!list)
            return false;
        if (!goToParentDir())
            event->ignore();
        return true;
    case Qt::Key_Right: {
        if (!list)
            return false;
        if (!hasCurrentIndex() || currentPath() == currentDir())
            return true;
        // A copy, because a slot of followLinkRequested may list another folder and replace the
        // items while the link is still in use.
        const PathInfo info = currentItem().pathInfo;
        if (PathUtils::isFollowableLink(info))
            emit followLinkRequested(info);
        else if (info.path.isDir() || CorePreferences::isEnabledArchiveFormat(info.path))
            openCurrentItem();
        return true;
    }
    default:
        return false;
    }
}

// In mode 0 the first letter brings a star along and later ones go in front of it: "a*", then
// "ab*". Otherwise letters are appended: "a", "ab". Text that is not exactly one printable UTF-16
// unit goes to the base view.
void DirListView::appendToQuickFilter(QKeyEvent* event)
{
    const QString text = event->text().toLower();
    if (text.size() != 1 || !text.at(0).isPrint()) {
        BaseDirListView::keyPressEvent(event);
        return;
    }
    QString filter = model()->quickFilter();
    if (filter.isEmpty() && CorePreferences::quickFilterMode.value() == 0)
        filter = text + QLatin1Char('*');
    else if (filter.endsWith(QLatin1Char('*')))
        filter.insert(filter.size() - 1, text);
    else
        filter.append(text);
    applyQuickFilter(filter);
}

void DirListView::focusInEvent(QFocusEvent* event)
{
    BaseDirListView::focusInEvent(event);
    // Focus from a mouse click is left out, so the rows do not scroll away under the pointer.
    switch (event->reason()) {
    case Qt::TabFocusReason:
    case Qt::BacktabFocusReason:
    case Qt::ShortcutFocusReason:
    case Qt::MenuBarFocusReason:
    case Qt::OtherFocusReason:
        if (!isCurrentRowFullyVisible())
            scrollCurrentIndexToCenter();
        break;
    default:
        break;
    }
}

// Everything may enter, since Qt sends move events only after an accepted enter; the choice by row
// falls in dragMoveEvent.
void DirListView::dragEnterEvent(QDragEnterEvent* event)
{
    event->acceptProposedAction();
}

bool DirListView::acceptsOwnDrop(int index) const
{
    const DirListModel* m = model();
    if (!m || index < 0)
        return false;
    const DirListItem& item = m->item(index);
    // A drag carries the selection if there is one, else the current item. With rows 2 and 3
    // selected and row 5 current, a folder in row 5 is still a valid target.
    const bool dragged = m->hasSelection() ? item.isSelected() : index == currentIndex();
    if (dragged)
        return false;
    return item.pathInfo.path.isDir()
           || (CorePreferences::isWritableArchiveFormat(item.pathInfo.path)
               && CorePreferences::isEnabledArchiveFormat(item.pathInfo.path));
}

void DirListView::dragMoveEvent(QDragMoveEvent* event)
{
    // Items from elsewhere may drop anywhere, even on empty space, because dropTarget falls back
    // to the current folder.
    if (event->source() != this) {
        event->acceptProposedAction();
        return;
    }
    if (acceptsOwnDrop(indexAt(event->position().toPoint())))
        event->acceptProposedAction();
    else
        event->setDropAction(Qt::IgnoreAction);
}

Path DirListView::dropTarget(int index) const
{
    const Path dir = currentDir();
    if (!model() || index < 0)
        return dir;
    const Path& path = model()->item(index).pathInfo.path;
    // Tested before isDir, because the parent row also holds a folder path and would otherwise
    // send the drop into the current folder instead of the one above.
    if (path == dir)
        return dir.parent();
    if (path.isDir())
        return path;
    if (CorePreferences::isWritableArchiveFormat(path))
        return Path::archiveRoot(path);
    return dir;
}

void DirListView::dropEvent(QDropEvent* event)
{
    // A source deletes its originals after an accepted move: unless an
    // operation starts, the source hears that nothing was done.
    event->setDropAction(Qt::IgnoreAction);
    event->ignore();
    // setDropAction does not touch proposedAction, so the offered action can still be read here.
    // The signal comes last, so that a receiver's acceptance stands; the event is valid only
    // during this call.
    const Qt::DropAction action = event->proposedAction();
    if (action == Qt::CopyAction || action == Qt::MoveAction)
        emit dropRequested(event, dropTarget(indexAt(event->position().toPoint())), action == Qt::MoveAction);
}

}
