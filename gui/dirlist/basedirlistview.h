#pragma once

#include "core/paths/path.h"
#include "core/paths/pathinfo.h"
#include "gui/dirlist/dirlistitem.h"
#include "gui/dirlist/selectablelistview.h"

#include <QBasicTimer>
#include <QObject>

#include <functional>

class QMimeData;

namespace OB {

class BaseDirListModel;
class BaseDirListOperations;
class PathMapping;

// Opens the context menu of a directory list view; the handler reads the
// active items from the view itself.
class AbstractContextMenuHandler : public QObject
{
    Q_OBJECT

public:
    using QObject::QObject;
    virtual void openContextMenu(const QPoint& globalPos) = 0;
};

// A selectable view of file-system items: item tool tips, dragging items out,
// the context menu, the request to open the current item (its list
// operations act on it), and the current item kept by path across reloads,
// filters, re-sorts and renames. The base of the panel's view and of the tool
// windows' result lists. GUI thread only.
class BaseDirListView : public SelectableListView
{
    Q_OBJECT

public:
    BaseDirListView(bool footer, QWidget* parent);

    BaseDirListModel* model() const;
    void setModel(BaseDirListModel* model);
    void setOperations(BaseDirListOperations* operations) { m_operations = operations; }
    BaseDirListOperations* operations() const { return m_operations; }
    void setContextMenuHandler(AbstractContextMenuHandler* handler) { m_contextMenuHandler = handler; }

    // An empty item without a current one.
    DirListItem currentItem() const;
    Path currentPath() const;
    // The selection in row order, or else the current item alone.
    Paths activePaths() const;
    PathInfos activePathInfos() const;
    // Row 0 when the path is not listed.
    void setCurrentItem(const Path& path, ScrollMode mode);

    void storeCurrentItem();
    // With `similar`, a vanished item gives way to the row where it would sort.
    void restoreCurrentItem(bool similar);
    // Asks for the current item to be opened.
    virtual void openCurrentItem();
    // Selects, or on a second call deselects, the items like the current one.
    void selectByExtension();
    // What the target did with the items; Ignore when nothing was dragged.
    Qt::DropAction startDrag();
    // The item under `pos` when `atPosition`, else the current item.
    void openContextMenu(bool longPress, int atPosition, const QPoint& pos);
    void openOmbrixContextMenu(const Paths& paths, const QPoint& globalPos);

    // What a drag of these paths carries: their file URLs alone.
    static QMimeData* makeMimeData(const Paths& paths);

    // Runs a drag; tests replace it to see what would be dragged.
    using DragRunner = std::function<void(QMimeData* data, BaseDirListView* source)>;
    static void setDragRunner(DragRunner runner);

signals:
    void openItemRequested(const OB::PathInfo& item);

protected:
    void timerEvent(QTimerEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;

private:
    void onMouseButtonPressTimeout(const QPoint& pos, Qt::MouseButton button);
    void onCurrentIndexChanged();
    void onRowDataChanged(int first, int last);
    void onToolTipRequested(int index);
    void onItemsRemoved(const OB::Paths& paths);
    void onItemsRenamed(const OB::PathMapping& mapping);

    AbstractContextMenuHandler* m_contextMenuHandler = nullptr;
    bool m_selectionModeAtPress = false;
    DirListItem m_storedItem;
    BaseDirListOperations* m_operations = nullptr;
    QBasicTimer m_repaintTimer;
};

}
