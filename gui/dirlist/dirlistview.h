#pragma once

#include "core/paths/path.h"
#include "core/services/filter.h"
#include "gui/dirlist/basedirlistview.h"

#include <QString>

class QDropEvent;

namespace OB {

class DirListModel;
class PathNavigationHistory;

// The view of a directory panel: folder changes with their errors, the parent
// folder and archive roots, back and forward, type-ahead filtering with its
// own keys, drops and swipes. Following a link and taking a drop it leaves to
// its list operations, and the contents of its footer to its panel. GUI
// thread only.
class DirListView : public BaseDirListView
{
    Q_OBJECT

public:
    explicit DirListView(QWidget* parent);

    DirListModel* model() const;
    void setModel(DirListModel* model);
    PathNavigationHistory* navigationHistory() const { return m_history; }
    Path currentDir() const;

    // Each answers whether the folder change succeeded.
    bool setCurrentDir(const Path& dir);
    bool goToDir(const Path& dir);
    bool goToPath(const Path& path);
    bool goToItem(const Path& item, ScrollMode mode);
    bool goToParentDir();
    bool goBackward();
    bool goForward();
    // Makes the path, or the ancestor of it that lies in the current folder,
    // the current item; nothing when the path is not below that folder.
    void activatePath(Path path);

    void setQuickFilter(const QString& text);
    // Typing: filters, then makes the best match current.
    void applyQuickFilter(const QString& text);
    void setFilter(const Filter& filter);
    void collectDirInfo();
    void openCurrentItem() override;

    bool isBackspaceBlocked() const { return m_backspaceBlocked; }
    // Whether a drag of this view's own items may drop on the row: only on
    // a folder or writable archive that is not itself dragged.
    bool acceptsOwnDrop(int index) const;

signals:
    void currentDirChanged(const OB::Path& dir);
    // Right on a link: its target is to be found and shown.
    void followLinkRequested(const OB::PathInfo& link);
    // A copy or move dropped on the target folder. The event arrives refused;
    // whoever starts the operation accepts it with what was done.
    void dropRequested(QDropEvent* event, const OB::Path& targetDir, bool move);

protected:
    bool event(QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    void onCurrentDirChanged(const OB::Path& dir);
    void onDirContentChanged();
    // The filtered rows changed: the current item is found again.
    void onFilterChanged();
    void onNavigationPathChanged(const OB::Path& dir, const QString& itemName);
    void updateNavigationPath();
    bool navigate(bool forward);
    // Escape, Backspace, Left and Right without Shift; false leaves the key
    // to the printable-character step.
    bool handleNavigationKey(QKeyEvent* event);
    void appendToQuickFilter(QKeyEvent* event);
    Path dropTarget(int index) const;

    PathNavigationHistory* m_history = nullptr;
    bool m_backspaceBlocked = false;
    QBasicTimer m_backspaceTimer;
};

}
