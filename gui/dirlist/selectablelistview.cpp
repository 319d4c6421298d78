/*
 * Turns mouse and key events into selection calls on the model, while the base ListView handles
 * the current index. The handlers depend on their order around the base call: the row that was
 * current must be read or toggled before the base class moves on. A toggling press stores its row
 * and the new mark, mouse moves in selection mode spread that mark from there, and the release
 * ends the drag.
 */
#include "gui/dirlist/selectablelistview.h"

#include "cpputils/qtut.h"
#include "gui/dirlist/selectablelistmodel.h"
#include "gui/foundation/preferences.h"

#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>

namespace OB {

SelectableListView::SelectableListView(bool header, bool footer, QWidget* parent)
    : ListView(header, footer, parent)
{
    QtUt::connect(this, &ListView::longMouseButtonPressed, this, &SelectableListView::onMouseButtonPressTimeout);
}

SelectableListModel* SelectableListView::model() const
{
    // Null without a model or with one of another type, so the callers check the result.
    return qobject_cast<SelectableListModel*>(ListView::model());
}

void SelectableListView::setModel(SelectableListModel* model)
{
    ListView::setModel(model);
}

void SelectableListView::selectCurrentItem()
{
    SelectableListModel* m = model();
    if (!m || !hasCurrentIndex())
        return;
    const int current = currentIndex();
    m->toggleItemSelection(current, current);
    // On the last row the mark is toggled but the current index stays.
    if (current < m->itemCount() - 1) {
        setCurrentIndex(current + 1);
        scrollCurrentIndexToView();
    }
}

void SelectableListView::selectAll()
{
    SelectableListModel* m = model();
    if (!m)
        return;
    if (m->hasAllSelected())
        m->clearSelection();
    else
        m->selectAll();
}

void SelectableListView::setSelectionMode(bool on)
{
    m_selectionMode = on;
    setCursor(on ? Qt::PointingHandCursor : Qt::ArrowCursor);
}

void SelectableListView::toggleSelectionInSelectionMode(const QPoint& pos)
{
    SelectableListModel* m = model();
    const int index = indexAt(pos);
    if (!m || index < 0)
        return;
    // The first row decides for the whole drag: started on an unmarked row it marks the rows it
    // covers, started on a marked one it unmarks them.
    m_selectionStartRow = index;
    m_selectionState = !m->isItemSelected(index);
    m->selectItems(index, index, m_selectionState);
}

void SelectableListView::onMouseButtonPressTimeout(const QPoint&, Qt::MouseButton button)
{
    // Only the mode changes here; the held row gets its mark when the drag starts in
    // mouseMoveEvent.
    if (button == Qt::LeftButton && !m_selectionMode)
        setSelectionMode(true);
}

void SelectableListView::mousePressEvent(QMouseEvent* event)
{
    // Read before the base handler, which may make the pressed row current; a Shift click needs
    // the old row as its other end.
    const int previous = currentIndex();
    ListView::mousePressEvent(event);
    SelectableListModel* m = model();
    if (!m)
        return;
    const QPoint pos = event->position().toPoint();
    const Qt::KeyboardModifiers modifiers = event->modifiers();
    switch (event->button()) {
    case Qt::LeftButton:
        // Comes before the test for a row, so a plain press on empty space also drops the marks.
        if (!Preferences::persistentSelection.value() && modifiers == Qt::NoModifier)
            m->clearSelection();
        if (indexAt(pos) < 0)
            return;
        if (isShiftOnly(modifiers) && hasCurrentIndex()) {
            const int current = currentIndex();
            // The whole range takes the opposite of the clicked row's mark: with row 3 current, a
            // Shift click on an unmarked row 7 marks 3 to 7. With no earlier current row only the
            // clicked one changes.
            m->selectItems(previous < 0 ? current : previous, current, !m->isItemSelected(current));
        } else if (modifiers == Qt::ControlModifier || (modifiers == Qt::NoModifier && m_selectionMode)) {
            toggleSelectionInSelectionMode(pos);
        }
        break;
    case Qt::MiddleButton:
        if (modifiers == Qt::NoModifier)
            toggleSelectionInSelectionMode(pos);
        break;
    case Qt::RightButton:
        if (modifiers == Qt::NoModifier)
            setSelectionMode(false);
        break;
    default:
        break;
    }
}

void SelectableListView::mouseReleaseEvent(QMouseEvent* event)
{
    // Reset before the base handler runs, so isSelectingWithMouseMove() is already false there.
    m_selectionStartRow = -1;
    ListView::mouseReleaseEvent(event);
}

void SelectableListView::mouseDoubleClickEvent(QMouseEvent* event)
{
    // Qt delivers the second press of a quick pair as a double click; in selection mode it neither
    // toggles again nor reaches the base class.
    if (m_selectionMode)
        return;
    ListView::mouseDoubleClickEvent(event);
}

void SelectableListView::mouseMoveEvent(QMouseEvent* event)
{
    SelectableListModel* m = model();
    if (m && m_selectionMode) {
        const QPoint pos = event->position().toPoint();
        // Each move sets the range from the start row to the pointer but restores nothing outside
        // it: from 2 out to 6 and back to 4 leaves 5 and 6 changed.
        if (m_selectionStartRow != -1) {
            const int index = indexAt(pos);
            if (index >= 0)
                m->selectItems(m_selectionStartRow, index, m_selectionState);
        } else if (event->buttons() == Qt::LeftButton && event->modifiers() == Qt::NoModifier &&
                   (pos - mousePressPosition()).manhattanLength() >= QApplication::startDragDistance()) {
            // The drag that follows a long press selects from where it began.
            toggleSelectionInSelectionMode(mousePressPosition());
        }
    }
    ListView::mouseMoveEvent(event);
}

void SelectableListView::keyPressEvent(QKeyEvent* event)
{
    SelectableListModel* m = model();
    if (!m) {
        ListView::keyPressEvent(event);
        return;
    }
    // Escape undoes one thing at a time: the first press leaves selection mode, the next clears
    // the marks, and one with nothing left to undo goes to the base class.
    if (event->key() == Qt::Key_Escape) {
        if (m_selectionMode)
            setSelectionMode(false);
        else if (m->selectionEnabled() && m->hasSelection())
            m->clearSelection();
        else
            ListView::keyPressEvent(event);
        return;
    }
    if (!m->selectionEnabled()) {
        ListView::keyPressEvent(event);
        return;
    }
    if (event->matches(QKeySequence::SelectAll)) {
        selectAll();
        return;
    }
    const bool shift = isShiftOnly(event->modifiers());
    const bool thumbnails = viewMode() == ViewMode::Thumbnails;
    switch (event->key()) {
    case Qt::Key_Insert:
        selectCurrentItem();
        return;
    case Qt::Key_Home:
    case Qt::Key_End:
    case Qt::Key_PageUp:
    case Qt::Key_PageDown:
        if (shift) {
            selectRangeByKey(event);
            return;
        }
        break;
    case Qt::Key_Up:
    case Qt::Key_Down:
        // Thumbnails treat Up and Down as a range, since one move may pass several items;
        // elsewhere the row being left is toggled and the base class then moves on.
        if (shift && thumbnails) {
            selectRangeByKey(event);
            return;
        }
        if (shift && hasCurrentIndex())
            m->toggleItemSelection(currentIndex(), currentIndex());
        break;
    case Qt::Key_Left:
    case Qt::Key_Right:
        if (shift && thumbnails && hasCurrentIndex())
            m->toggleItemSelection(currentIndex(), currentIndex());
        break;
    default:
        break;
    }
    ListView::keyPressEvent(event);
}

void SelectableListView::selectRangeByKey(QKeyEvent* event)
{
    SelectableListModel* m = model();
    const int a = currentIndex();
    // The base class moves the current index here, so one end is read before the call and the
    // other after it.
    ListView::keyPressEvent(event);
    int b = currentIndex();
    if (a < 0 || b < 0)
        return;
    // The destination keeps its mark, except at the ends of the list.
    if (a < b && b != m->itemCount() - 1)
        --b;
    else if (a > b && b != 0)
        ++b;
    // From 3 to 9 in a longer list this changes 3 to 8, so that a repeated key goes on from 9; if
    // 9 is the last row, it changes too. When the index did not move, that one row is toggled.
    m->selectItems(a, b, !m->isItemSelected(a));
}

}
