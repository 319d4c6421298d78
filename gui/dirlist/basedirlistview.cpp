/*
 * Turns mouse, focus and timer events on a list of file-system items into actions on the selection
 * or, without one, on the current item. Presses, moves and context-menu requests lead to
 * startDrag() or openContextMenu(), and both take their paths from activePaths(). The current item
 * is also kept by path in m_storedItem, written when the index or its row's data changes, so that
 * restoreCurrentItem() can find it again once sorting or renaming has moved the rows. The model
 * may be null at any moment, so methods that need it check first.
 */
#include "gui/dirlist/basedirlistview.h"

#include "core/paths/filenamecodec.h"
#include "core/paths/pathmapping.h"
#include "core/services/bookmarks.h"
#include "core/services/broadcast.h"
#include "core/services/corepreferences.h"
#include "core/services/filter.h"
#include "core/tasks/coreobjects.h"
#include "cpputils/qtut.h"
#include "gui/dirlist/basedirlistmodel.h"
#include "gui/dirlist/itemtooltip.h"
#include "gui/dirlist/listbodywidget.h"
#include "gui/foundation/thumbnailprovider.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QCursor>
#include <QDrag>
#include <QMimeData>
#include <QMouseEvent>
#include <QUrl>

namespace OB {

namespace {

constexpr int repaintPeriodMs = 30000;

BaseDirListView::DragRunner& dragRunner()
{
    // Made on first use and shared by all views. It starts empty, and startDrag() then runs a real
    // QDrag.
    static BaseDirListView::DragRunner runner;
    return runner;
}

}

BaseDirListView::BaseDirListView(bool footer, QWidget* parent) : SelectableListView(true, footer, parent)
{
    setMouseTracking(true);
    connect(this, &ListView::longMouseButtonPressed, this, &BaseDirListView::onMouseButtonPressTimeout);
    connect(this, &ListView::currentIndexChanged, this, &BaseDirListView::onCurrentIndexChanged);
    connect(this, &ListView::itemActivated, this, [this] { openCurrentItem(); });
    connect(this, &ListView::toolTipRequested, this, &BaseDirListView::onToolTipRequested);
    QtUt::connect(CoreObjects::broadcast(), &Broadcast::itemsRemoved, this, &BaseDirListView::onItemsRemoved);
    QtUt::connect(CoreObjects::broadcast(), &Broadcast::itemsRenamed, this, &BaseDirListView::onItemsRenamed);
    if (Bookmarks* bookmarks = CoreObjects::bookmarks())
        connect(bookmarks, &Bookmarks::changed, this, [this] { update(); });
    // A finished thumbnail concerns only the thumbnail mode, so the other modes are spared a
    // repaint. The mode is read when the signal comes, not when it is connected.
    if (ThumbnailProvider* thumbnails = ThumbnailProvider::instance()) {
        const auto paintThumbnails = [this] {
            if (viewMode() == ViewMode::Thumbnails)
                body()->update();
        };
        connect(thumbnails, &ThumbnailProvider::thumbnailReady, this, paintThumbnails);
        connect(thumbnails, &ThumbnailProvider::askAgain, this, paintThumbnails);
    }
    m_repaintTimer.start(repaintPeriodMs, this);
}

BaseDirListModel* BaseDirListView::model() const
{
    // Null without a model, and also when the base class holds a model of another type.
    return qobject_cast<BaseDirListModel*>(SelectableListView::model());
}

void BaseDirListView::setModel(BaseDirListModel* model)
{
    SelectableListView::setModel(model);
    if (!model)
        return;
    connect(model, &ListModel::rowDataChanged, this, &BaseDirListView::onRowDataChanged);
    connect(model, &ListModel::rowsChanged, this, &ListView::hideToolTip);
    // Sorting moves items under an unchanged index, so the row is looked up again by the stored
    // path.
    connect(model, &ListModel::sortingChanged, this, [this] { restoreCurrentItem(false); });
    connect(model, &ListModel::iconLoaded, this, [this] { body()->update(); });
}

DirListItem BaseDirListView::currentItem() const
{
    if (!model() || !hasCurrentIndex())
        return DirListItem();
    return model()->item(currentIndex());
}

Path BaseDirListView::currentPath() const
{
    return currentItem().pathInfo.path;
}

Paths BaseDirListView::activePaths() const
{
    Paths paths;
    for (const PathInfo& info : activePathInfos())
        paths.append(info.path);
    return paths;
}

PathInfos BaseDirListView::activePathInfos() const
{
    const BaseDirListModel* m = model();
    // Without a selection the list has exactly one entry, even when there is no current item: its
    // path is then null, which callers such as startDrag() must check.
    if (!m || !m->hasSelection())
        return {currentItem().pathInfo};
    PathInfos infos;
    const int count = m->itemCount();
    for (int row = 0; row < count; ++row) {
        if (m->item(row).isSelected())
            infos.append(m->item(row).pathInfo);
    }
    return infos;
}

void BaseDirListView::setCurrentItem(const Path& path, ScrollMode mode)
{
    if (!model())
        return;
    // findRow() gives -1 for a path not listed, and qMax turns that into row 0.
    setCurrentIndex(qMax(0, model()->findRow(path)));
    scrollToCurrentIndex(mode);
}

void BaseDirListView::storeCurrentItem()
{
    m_storedItem = currentItem();
}

void BaseDirListView::restoreCurrentItem(bool similar)
{
    if (!model())
        return;
    int row = 0;
    if (!m_storedItem.pathInfo.path.isNull()) {
        row = model()->findRow(m_storedItem.pathInfo.path);
        if (row < 0 && similar)
            row = model()->findSimilarRow(m_storedItem);
        // Both searches can fail with -1, and the list then falls back to its first row, as it
        // does when nothing was stored.
        row = qMax(0, row);
    }
    setCurrentIndex(row);
}

void BaseDirListView::openCurrentItem()
{
    if (hasCurrentIndex())
        emit openItemRequested(currentItem().pathInfo);
}

void BaseDirListView::selectByExtension()
{
    if (!model() || !hasCurrentIndex())
        return;
    const DirListItem item = currentItem();
    const Filter filter = item.pathInfo.path.isDir()
                              ? Filter({}, {}, {QStringLiteral("Folders")})
                              : Filter({item.pathInfo.path.fileExtension()}, {}, {});
    // The current item's state sets the direction. With an unselected a.txt current, true is
    // passed and the txt files become selected; called again with a.txt selected, false is passed
    // and they are deselected.
    model()->selectByFilter(filter, !item.isSelected());
}

QMimeData* BaseDirListView::makeMimeData(const Paths& paths)
{
    QList<QUrl> urls;
    for (const Path& path : paths)
        urls.append(FileNameCodec::fileUrl(path.asString()));
    // Has no parent, so the caller owns it until it hands it on, as startDrag() does to QDrag.
    auto* data = new QMimeData;
    data->setUrls(urls);
    return data;
}

void BaseDirListView::setDragRunner(DragRunner runner)
{
    // An empty function brings the real drag back.
    dragRunner() = std::move(runner);
}

Qt::DropAction BaseDirListView::startDrag()
{
    // The row under the press counts, not the one under the pointer now: by the time a drag starts
    // the pointer has moved and may be over a neighbour.
    const int index = indexAt(mousePressPosition());
    // The ".." row stands for the folder shown, which is no item to take away.
    if (!model() || index < 0 || index < model()->firstSelectableRow())
        return Qt::IgnoreAction;
    // Pressing an unselected item must not drag a selection it is not part of.
    if (model()->hasSelection() && !model()->item(index).isSelected())
        return Qt::IgnoreAction;
    const Paths paths = activePaths();
    // One null path or one drive cancels the whole drag, not just that item. A null path comes
    // from activePaths() when nothing is selected or current.
    for (const Path& path : paths) {
        if (path.isNull() || path.isDrive())
            return Qt::IgnoreAction;
    }
    QMimeData* data = makeMimeData(paths);
    // The runner receives the data object itself, and nothing here deletes it afterwards.
    if (dragRunner()) {
        dragRunner()(data, this);
        return Qt::IgnoreAction;
    }
    auto* drag = new QDrag(this);
    drag->setMimeData(data);
    // Blocks in an event loop of its own until the drop or a cancel, so other events can reach the
    // view meanwhile. Both actions are offered, with moving as the default.
    return drag->exec(Qt::CopyAction | Qt::MoveAction, Qt::MoveAction);
}

void BaseDirListView::openContextMenu(bool /*longPress*/, int atPosition, const QPoint& pos)
{
    if (!model())
        return;
    int index = -1;
    QPoint at = pos;
    if (atPosition) {
        index = indexAt(pos);
    } else if (hasCurrentIndex()) {
        // Here `pos` is ignored and the menu opens at the current row. Scrolling comes before
        // cellRect(), because the rectangle of a row out of view would put the menu outside the
        // list.
        index = currentIndex();
        if (!isCurrentRowFullyVisible())
            scrollCurrentIndexToCenter();
        at = cellRect(index).center();
    }
    if (index < 0)
        return;
    // Must come before the menu opens: without a selection, the current item is what the handler
    // finds as the active one.
    if (index != currentIndex())
        setCurrentIndex(index);
    // With three items selected, a click on a fourth drops the selection and the menu acts on the
    // fourth alone. A click on one of the three keeps all of them.
    if (!model()->item(index).isSelected())
        model()->clearSelection();
    openOmbrixContextMenu(activePaths(), mapToGlobal(at));
}

void BaseDirListView::openOmbrixContextMenu(const Paths& /*paths*/, const QPoint& globalPos)
{
    if (m_contextMenuHandler)
        m_contextMenuHandler->openContextMenu(globalPos);
}

void BaseDirListView::timerEvent(QTimerEvent* event)
{
    // Timers of the base class arrive here too and must be passed on, or they would stop working.
    if (event->timerId() != m_repaintTimer.timerId()) {
        SelectableListView::timerEvent(event);
        return;
    }
    // The timer runs in every mode, and this test decides whether a tick repaints. Labels that
    // depend on the present time would otherwise stay as they were last painted.
    if (viewMode() == ViewMode::List && CorePreferences::useSpecialTimeDateLabels.value())
        body()->update();
}

void BaseDirListView::mousePressEvent(QMouseEvent* event)
{
    if (!model())
        return;
    // Read before the base class handles the press, so that contextMenuEvent() learns the mode the
    // press began in, even if handling it changes the mode.
    m_selectionModeAtPress = hasSelectionMode();
    SelectableListView::mousePressEvent(event);
}

void BaseDirListView::mouseMoveEvent(QMouseEvent* event)
{
    // Horizontal and vertical distance added: 6 pixels right and 4 down make 10, enough for a
    // start distance of 10.
    const int distance = (event->position().toPoint() - mousePressPosition()).manhattanLength();
    if (distance >= QApplication::startDragDistance() && !hasSelectionMode()
        && event->modifiers() == Qt::NoModifier && (event->buttons() & Qt::LeftButton)) {
        // Ended before the drag, whose own event loop would otherwise let the long press time out
        // in the middle of it.
        resetLongMouseButtonPress();
        startDrag();
        return;
    }
    SelectableListView::mouseMoveEvent(event);
}

void BaseDirListView::focusOutEvent(QFocusEvent* event)
{
    setSelectionMode(false);
    SelectableListView::focusOutEvent(event);
}

void BaseDirListView::contextMenuEvent(QContextMenuEvent* event)
{
    if (m_selectionModeAtPress)
        return;
    // Mapped for this test only, which keeps clicks beside the list body from opening a menu.
    // openContextMenu() gets the position in the view's own coordinates.
    const QPoint bodyPos = body()->mapFrom(this, event->pos());
    if (!body()->contentsRect().contains(bodyPos))
        return;
    // A request from the keyboard has no meaningful pointer position, so it goes to the current
    // item instead.
    const bool mouse = event->reason() == QContextMenuEvent::Mouse;
    openContextMenu(false, mouse, event->pos());
}

void BaseDirListView::onMouseButtonPressTimeout(const QPoint& pos, Qt::MouseButton button)
{
    if (button == Qt::RightButton)
        openContextMenu(false, true, pos);
}

void BaseDirListView::onCurrentIndexChanged()
{
    hideToolTip();
    storeCurrentItem();
}

void BaseDirListView::onRowDataChanged(int first, int last)
{
    // The index stays the same here, so no index change would refresh the stored copy. Both ends
    // of the range are included.
    if (hasCurrentIndex() && currentIndex() >= first && currentIndex() <= last)
        storeCurrentItem();
}

void BaseDirListView::onToolTipRequested(int index)
{
    if (!model() || !isValidIndex(index))
        return;
    const DirListItem& item = model()->item(index);
    ItemToolTip::show(QCursor::pos(), item.pathInfo, item.contentInfo, viewMode() == ViewMode::List);
}

void BaseDirListView::onItemsRemoved(const Paths& paths)
{
    if (model())
        model()->removeItems(paths);
}

void BaseDirListView::onItemsRenamed(const PathMapping& mapping)
{
    if (!model())
        return;
    // The stored path is renamed before the rows are. When the current a.txt becomes z.txt and
    // moves down, the later restore searches for z.txt; with the old path it would end at row 0.
    const Path renamed = mapping.applyTo(m_storedItem.pathInfo.path);
    if (!renamed.isNull())
        m_storedItem.pathInfo.path = renamed;
    model()->renameItems(mapping);
    restoreCurrentItem(false);
    // A list without focus is not centred on its current row just because a task renamed
    // something.
    if (hasFocus())
        scrollCurrentIndexToCenter();
}

}
