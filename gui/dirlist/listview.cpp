/*
 * Runs a scrolling list or thumbnail grid over a ListModel, turning mouse, wheel and key input
 * into a current index, check marks and scroll positions. Scrolling counts text lines: code sets
 * the scroll bar's value, and the bar's valueChanged signal brings it back into m_firstLine, from
 * which rows and indexes are derived. Most current-index moves from input pass through
 * moveIndexTo(), which marks items before it moves. Geometry has a fixed order: row heights,
 * minimum column widths, body size, scroll bar need, child placement, final column widths. Later
 * steps read what earlier ones stored, so a change of metrics has to rerun them in that order.
 */
#include "gui/dirlist/listview.h"

#include "cpputils/qtut.h"
#include "gui/dirlist/listbodywidget.h"
#include "gui/dirlist/listfooterwidget.h"
#include "gui/dirlist/listheaderwidget.h"
#include "gui/dirlist/listmodel.h"
#include "gui/foundation/preferences.h"
#include "gui/foundation/scopedcursoroverride.h"

#include <QApplication>
#include <QCursor>
#include <QHelpEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QScrollBar>
#include <QToolTip>
#include <QWheelEvent>

#include <algorithm>
#include <cmath>

namespace OB {

namespace {

constexpr int longPressMs = 1000;

}

ListView::ListView(bool header, bool footer, QWidget* parent)
    : QFrame(parent)
    , m_longPressTimer(this)
{
    setFrameShape(QFrame::StyledPanel);
    setSizePolicy(QSizePolicy::MinimumExpanding, QSizePolicy::MinimumExpanding);
    setBackgroundRole(QPalette::Base);
    setAutoFillBackground(true);
    setFocusPolicy(Qt::StrongFocus);
    // Without tracking, move events come only while a button is down, and the tool tip would stay
    // when the pointer leaves an icon.
    setMouseTracking(true);
    QtUt::connect(Preferences::instance(), &Preferences::changed, this, &ListView::updateMetrics);
    m_longPressTimer.setInterval(longPressMs);
    // One press gives at most one long press signal, however long the button is held.
    m_longPressTimer.setSingleShot(true);
    QtUt::connect(&m_longPressTimer, &QTimer::timeout, this, &ListView::onLongPressTimeout);

    if (header)
        m_header = new ListHeaderWidget(this, this);
    m_body = new ListBodyWidget(this);
    if (footer)
        m_footer = new ListFooterWidget(this);
    m_scrollBar = new QScrollBar(Qt::Vertical, this);
    m_scrollBar->hide();
    m_scrollBar->setMaximum(0);
    m_scrollBar->setPageStep(0);
    m_scrollBar->setBackgroundRole(QPalette::Base);
    m_scrollBar->setAutoFillBackground(true);
    QtUt::connect(m_scrollBar, &QScrollBar::valueChanged, this, &ListView::onScrollBarValueChanged);
    // Has to follow the creation of header and footer, because their heights depend on whether the
    // two widgets exist.
    updateRowHeights();
}

ListView::~ListView() = default;

// The view keeps a bare pointer and does not delete the model. A null model is allowed: the column
// lists are then emptied and input is ignored.
void ListView::setModel(ListModel* model)
{
    // Drops every connection from the old model to this view, so that its later signals cannot
    // move the index or the scroll range of the new one.
    if (m_model)
        disconnect(m_model, nullptr, this, nullptr);
    m_model = model;
    if (m_model) {
        QtUt::connect(m_model, &ListModel::rowsChanged, this, &ListView::onRowsChanged);
        QtUt::connect(m_model, &ListModel::modelChanged, this, &ListView::onModelChanged);
        QtUt::connect(m_model, &ListModel::rowDataChanged, this, &ListView::updateRows);
        QtUt::connect(m_model, &ListModel::rowsInserted, this, &ListView::onItemsInserted);
        QtUt::connect(m_model, &ListModel::rowsRemoved, this, &ListView::onItemsRemoved);
    }
    updateMinimumColumnWidths();
    updateViewportGeometry();
}

void ListView::setViewMode(ViewMode mode)
{
    if (mode == m_viewMode)
        return;
    // The mode has to be stored first, since line counts, the scroll range and column widths all
    // depend on it. For thumbnails, the items per row are worked out within updateScrollBar(),
    // which therefore comes before the scrolling to the centre.
    m_viewMode = mode;
    if (mode == ViewMode::List)
        m_itemsPerRow = 1;
    updateScrollBar();
    updateColumnWidths();
    scrollCurrentIndexToCenter();
    repaintAll();
    emit viewModeChanged();
}

void ListView::toggleViewMode()
{
    setViewMode(m_viewMode == ViewMode::List ? ViewMode::Thumbnails : ViewMode::List);
}

void ListView::setSorting(int column, Qt::SortOrder order)
{
    if (!m_model)
        return;
    {
        // The inner block limits the wait cursor to the sort itself; it is gone before the view
        // scrolls.
        ScopedCursorOverride cursor(Qt::WaitCursor);
        m_model->setSorting(column, order);
    }
    // A list without the focus keeps its scroll position after sorting.
    if (hasFocus())
        scrollCurrentIndexToCenter();
}

void ListView::changeSortColumn(int column)
{
    if (!m_model || !m_model->isColumnSortable(column))
        return;
    {
        ScopedCursorOverride cursor(Qt::WaitCursor);
        m_model->changeSortColumn(column);
    }
    // Runs after the model has taken the new column, so it sees the new sorting. setSorting() does
    // not make this call.
    Preferences::processSortingForFolder(m_model);
    if (hasFocus())
        scrollCurrentIndexToCenter();
}

void ListView::setCurrentRowHighlighted(bool on)
{
    m_currentRowHighlighted = on;
    m_body->updateIndex(m_currentIndex);
}

void ListView::updateMetrics()
{
    // The line height must be new before the geometry is worked out, and the minimum widths before
    // the final column widths that start from them.
    updateRowHeights();
    updateMinimumColumnWidths();
    updateViewportGeometry();
    repaintAll();
}

void ListView::addFooterChildWidget(QWidget* widget)
{
    Q_ASSERT(m_footer);
    m_footer->addChildWidget(widget);
}

void ListView::addFooterStretch(int stretch)
{
    Q_ASSERT(m_footer);
    m_footer->addStretch(stretch);
}

bool ListView::isShiftOnly(Qt::KeyboardModifiers modifiers)
{
    // Keys of the number pad carry the keypad flag; without masking it, Shift with such a key
    // would not compare equal to Shift alone.
    return (modifiers & ~Qt::KeypadModifier) == Qt::ShiftModifier;
}

bool ListView::isValidIndex(int index) const
{
    return m_model && index >= 0 && index < m_model->itemCount();
}

void ListView::setCurrentIndex(int index)
{
    const int count = m_model ? m_model->itemCount() : 0;
    const int old = m_currentIndex;
    // Clamps to -1 up to the last item: with 5 items, 9 becomes 4 and -7 becomes -1. An empty or
    // missing model gives count 0 and so always -1.
    m_currentIndex = std::min(std::max(index, -1), count - 1);
    m_body->updateIndex(old);
    m_body->updateIndex(m_currentIndex);
    // Both signals go out even when the index is the same as before, because the item behind the
    // number may be another one.
    emit currentIndexChanged(m_currentIndex);
    emit currentItemChanged();
}

int ListView::indexAt(const QPoint& pos) const
{
    const int index = virtualIndexAt(pos);
    return isValidIndex(index) ? index : -1;
}

int ListView::virtualIndexAt(const QPoint& pos) const
{
    return m_body->indexAt(toBody(pos));
}

int ListView::columnAt(int x) const
{
    if (!m_model)
        return -1;
    // Right edges are exclusive: with widths 100 and 50, x 99 is column 0, x 100 is column 1 and x
    // 150 is none. For x from 0 on, a column of width 0 is never found.
    int right = 0;
    for (int column = 0; column < m_columnWidths.size(); ++column) {
        right += m_columnWidths.at(column);
        if (right > x)
            return column;
    }
    return -1;
}

int ListView::columnWidth(int column) const
{
    return column >= 0 && column < m_columnWidths.size() ? m_columnWidths.at(column) : 0;
}

QRect ListView::cellRect(int index) const
{
    return m_body->cellRect(index).translated(m_body->pos());
}

int ListView::linesPerRow() const
{
    return m_viewMode == ViewMode::List ? 1 : thumbnailCellLines();
}

int ListView::thumbnailCellLines() const
{
    return (Preferences::thumbnailShowName.value() ? 1 : 0) + (Preferences::thumbnailShowSize.value() ? 1 : 0) +
           (Preferences::thumbnailShowTime.value() ? 1 : 0) + Preferences::thumbnailImageLineCount();
}

int ListView::cellWidth() const
{
    // Room for the scroll bar is taken off whether it shows or not, so cells keep their width when
    // it comes and goes. The lower bound of 1 keeps the width positive in a very narrow view.
    return std::max(1, (m_body->contentsRect().width() - scrollBarWidth()) / m_itemsPerRow);
}

int ListView::thumbnailMinimumCellWidth() const
{
    // A cell is at least as wide as its image lines are high: 6 lines of 20 pixels ask for 120.
    return Preferences::thumbnailImageLineCount() * m_lineHeight;
}

bool ListView::isCurrentRowFullyVisible() const
{
    if (m_currentIndex < 0)
        return false;
    const int row = m_currentIndex / m_itemsPerRow;
    return row >= firstRow() && row < firstRow() + m_body->fullyVisibleRowCount();
}

bool ListView::iconHit(const QPoint& pos) const
{
    // indexAt() gives -1 without a model, so m_model is set in everything below the check.
    const int index = indexAt(pos);
    if (index < 0)
        return false;
    if (m_viewMode == ViewMode::List) {
        // The icon is centred in a square of one line height at the left edge. With a line of 20
        // and an icon of 16 the pad is 2, and offsets 3 to 17 count as a hit in both directions.
        const int pad = (m_lineHeight - Preferences::itemIconSize()) / 2;
        const int y = (pos.y() - m_headerHeight) % m_lineHeight;
        return pad < pos.x() && pos.x() < m_lineHeight - pad && pad < y && y < m_lineHeight - pad;
    }
    const QPixmap pixmap = m_model->thumbnail(index, false, devicePixelRatioF());
    if (pixmap.isNull())
        return false;
    // The pixmap's size is in device pixels while the mouse position is in logical ones: 240 x 160
    // at ratio 2 is tested as 120 x 80.
    const QSizeF drawn = QSizeF(pixmap.size()) / pixmap.devicePixelRatio();
    const int w = qRound(drawn.width());
    const int h = qRound(drawn.height());
    const QPoint cell = m_body->cellPos(index) + m_body->pos();
    const QRect rect(cell.x() + cellWidth() / 2 - (w - 1) / 2,
                     cell.y() + Preferences::thumbnailMargin() + Preferences::thumbnailHeight() / 2 - (h - 1) / 2, w, h);
    return rect.contains(pos);
}

void ListView::scrollCurrentIndexToView()
{
    if (!hasCurrentIndex())
        return;
    // Compares lines, not items, and scrolls as little as possible. With one line per row, 10
    // visible lines and the first at 0, index 12 sets the bar to 12 + 1 - 10 = 3, which makes it
    // the last visible line.
    const int perRow = linesPerRow();
    const int line = (m_currentIndex / m_itemsPerRow) * perRow;
    const int visible = visibleLines();
    if (line < m_firstLine)
        m_scrollBar->setValue(line);
    else if (line + perRow - 1 >= m_firstLine + visible)
        m_scrollBar->setValue(line + perRow - visible);
}

void ListView::scrollCurrentIndexToCenter()
{
    if (!hasCurrentIndex())
        return;
    // With 11 full rows, row 50 puts row 45 on top. Near the start the target can be negative, as
    // 3 - 5 = -2; the scroll bar limits the value to its range.
    const int target = m_currentIndex / m_itemsPerRow - m_body->fullyVisibleRowCount() / 2;
    if (target != firstRow())
        m_scrollBar->setValue(target * linesPerRow());
}

void ListView::scrollToCurrentIndex(ScrollMode mode)
{
    if (mode == ScrollToCenter)
        scrollCurrentIndexToCenter();
    else if (mode == ScrollIntoView || mode == ScrollIntoViewLeast)
        scrollCurrentIndexToView();
}

void ListView::hideToolTip()
{
    QToolTip::hideText();
}

void ListView::resetLongMouseButtonPress()
{
    m_longPressTimer.stop();
}

QSize ListView::sizeHint() const
{
    // Width 0 leaves the width to the minimum width and the layout. The height asks for a few rows
    // plus header and footer.
    return QSize(0, m_sizeHintRows * m_lineHeight + m_headerHeight + m_footerHeight);
}

bool ListView::event(QEvent* event)
{
    if (event->type() == QEvent::FocusOut) {
        hideToolTip();
    } else if (event->type() == QEvent::ToolTip) {
        // A tool tip is asked for only over the icon or thumbnail itself, not over the texts. The
        // base class still gets the event afterwards.
        const QPoint pos = static_cast<QHelpEvent*>(event)->pos();
        const int index = indexAt(pos);
        if (index >= 0 && iconHit(pos))
            emit toolTipRequested(index);
    }
    return QFrame::event(event);
}

void ListView::mousePressEvent(QMouseEvent* event)
{
    const QPoint pos = event->position().toPoint();
    m_pressPos = pos;
    if (!m_model)
        return;
    const QPoint bodyPos = toBody(pos);
    if (m_body->contentsRect().contains(bodyPos)) {
        // The timer starts for any button and also over empty space in the body. The button is
        // kept because the signal is sent later, when no mouse event is at hand.
        m_longPressButton = event->button();
        m_longPressTimer.start();
    }
    if (m_header && m_header->geometry().contains(pos)) {
        if (event->button() == Qt::LeftButton) {
            const int column = columnAt(pos.x());
            if (column >= 0)
                changeSortColumn(column);
        }
        return;
    }
    const int index = indexAt(pos);
    if (index < 0)
        return;
    const Qt::KeyboardModifiers modifiers = event->modifiers();
    // Shift marks the run from the old current item to the clicked one. Control only moves the
    // current index, and a plain click also toggles the box if it hits the check column.
    if (isShiftOnly(modifiers)) {
        moveIndexTo(index, true, true);
    } else if (modifiers == Qt::ControlModifier) {
        moveIndexTo(index, false, true);
    } else {
        if (m_model->checkColumn() >= 0 && columnAt(pos.x()) == m_model->checkColumn())
            toggleCheckedItem(index);
        moveIndexTo(index, false, false);
    }
}

void ListView::mouseReleaseEvent(QMouseEvent* event)
{
    resetLongMouseButtonPress();
    QFrame::mouseReleaseEvent(event);
}

void ListView::mouseDoubleClickEvent(QMouseEvent* event)
{
    if (!m_model)
        return;
    // The second press of a double click arrives here and not in mousePressEvent(), so it neither
    // sorts by the header nor starts the long press timer.
    const QPoint pos = event->position().toPoint();
    if (m_header && m_header->geometry().contains(pos))
        return;
    const int index = indexAt(pos);
    if (index < 0)
        return;
    if (m_model->checkColumn() >= 0)
        toggleCheckedItem(index);
    emit itemActivated(index);
}

void ListView::mouseMoveEvent(QMouseEvent* event)
{
    const QPoint pos = event->position().toPoint();
    // Small jitters of the hand do not end a long press; only a distance that would count as a
    // drag does.
    if ((pos - m_pressPos).manhattanLength() >= QApplication::startDragDistance())
        resetLongMouseButtonPress();
    if (!iconHit(pos))
        hideToolTip();
    QFrame::mouseMoveEvent(event);
}

void ListView::wheelEvent(QWheelEvent* event)
{
    // A wheel turn with a modifier is accepted without scrolling, so it does not travel on to the
    // parent widget.
    if (event->modifiers() != Qt::NoModifier) {
        event->accept();
        return;
    }
    if (m_scrollBar->isVisible())
        QCoreApplication::sendEvent(m_scrollBar, event);
    else
        event->accept();
}

void ListView::keyPressEvent(QKeyEvent* event)
{
    if (!m_model)
        return;
    hideToolTip();
    const Qt::KeyboardModifiers modifiers = event->modifiers();
    // Control and Alt combinations are left to the base class, before any key is taken for
    // navigation.
    if (modifiers & (Qt::ControlModifier | Qt::AltModifier)) {
        QFrame::keyPressEvent(event);
        return;
    }
    const bool shift = isShiftOnly(modifiers);
    const int last = m_model->itemCount() - 1;
    // A page is counted in items: 5 full rows of 4 thumbnails move by 20.
    const int page = m_body->fullyVisibleRowCount() * m_itemsPerRow;
    const bool thumbnails = m_viewMode == ViewMode::Thumbnails;
    switch (event->key()) {
    case Qt::Key_Space:
        if (modifiers == Qt::NoModifier && m_model->checkColumn() >= 0)
            toggleCheckedItem(m_currentIndex);
        else
            QFrame::keyPressEvent(event);
        return;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        // Shift with Return is swallowed: nothing is activated and the base class does not see it.
        if (!(modifiers & Qt::ShiftModifier) && hasCurrentIndex())
            emit itemActivated(m_currentIndex);
        return;
    case Qt::Key_Home:
        // Home and End are inclusive, so with Shift the item they reach is marked too. The arrow
        // and page keys below are not: Shift+Down marks the item it leaves and steps on.
        moveIndexTo(0, shift, true);
        return;
    case Qt::Key_End:
        moveIndexTo(last, shift, true);
        return;
    case Qt::Key_Left:
    case Qt::Key_Right:
    case Qt::Key_Up:
    case Qt::Key_Down:
    case Qt::Key_PageUp:
    case Qt::Key_PageDown: {
        const int key = event->key();
        // In list mode the horizontal arrows have no meaning here and fall through to the base
        // class.
        if ((key == Qt::Key_Left || key == Qt::Key_Right) && !thumbnails)
            break;
        const int step = key == Qt::Key_Left    ? -1
                         : key == Qt::Key_Right ? 1
                         : key == Qt::Key_Up    ? -m_itemsPerRow
                         : key == Qt::Key_Down  ? m_itemsPerRow
                         : key == Qt::Key_PageUp ? -page
                                                 : page;
        // Clamped to the ends: Up from index 2 with 4 items per row gives -2 and lands on 0. With
        // no current item, Down gives -1 + 1 = 0, the first item.
        moveIndexTo(std::min(std::max(m_currentIndex + step, 0), last), shift, false);
        return;
    }
    default:
        break;
    }
    QFrame::keyPressEvent(event);
}

void ListView::focusOutEvent(QFocusEvent* event)
{
    resetLongMouseButtonPress();
    QFrame::focusOutEvent(event);
}

void ListView::enterEvent(QEnterEvent* event)
{
    resetLongMouseButtonPress();
    QFrame::enterEvent(event);
}

void ListView::leaveEvent(QEvent* event)
{
    resetLongMouseButtonPress();
    hideToolTip();
    QFrame::leaveEvent(event);
}

void ListView::resizeEvent(QResizeEvent* event)
{
    QFrame::resizeEvent(event);
    updateViewportGeometry();
}

void ListView::changeEvent(QEvent* event)
{
    switch (event->type()) {
    case QEvent::LanguageChange:
    case QEvent::FontChange:
    case QEvent::StyleChange:
        updateMetrics();
        break;
    default:
        break;
    }
    QFrame::changeEvent(event);
}

void ListView::moveIndexTo(int index, bool extendChecks, bool inclusive)
{
    if (!m_model)
        return;
    // Must run before the index moves, because the run of marked items starts at the old current
    // index.
    if (extendChecks && m_model->checkColumn() >= 0)
        toggleCheckedItems(index, inclusive);
    // For an empty model the upper bound is -1, which wins over the 0, so no item becomes current.
    const int target = std::min(std::max(index, 0), m_model->itemCount() - 1);
    if (target != m_currentIndex) {
        setCurrentIndex(target);
        scrollCurrentIndexToView();
    }
}

void ListView::toggleCheckedItem(int index)
{
    if (index < 0 || !m_model)
        return;
    // Anything but fully checked, a partial check included, becomes checked.
    m_model->setChecked(index, m_model->checkState(index) != Qt::Checked);
    m_body->updateIndex(index);
}

void ListView::toggleCheckedItems(int target, bool inclusive)
{
    if (!hasCurrentIndex())
        return;
    // The whole run gets one state, the opposite of the current item's, instead of each item being
    // flipped by itself.
    const bool state = m_model->checkState(m_currentIndex) != Qt::Checked;
    const int step = target > m_currentIndex ? 1 : -1;
    // The end is exclusive. From 2 to 5, inclusive marks 2 to 5 and otherwise 2 to 4; from 2 to 0
    // inclusive, the end is -1. If target and current item are the same, inclusive marks just that
    // one and otherwise none.
    const int end = std::min(std::max(inclusive ? target + step : target, -1), m_model->itemCount());
    for (int index = m_currentIndex; index != end; index += step)
        m_model->setChecked(index, state);
    m_body->update();
}

void ListView::onScrollBarValueChanged(int value)
{
    // The one place where the first line is set; code that scrolls sets the bar's value and relies
    // on this slot.
    m_firstLine = value;
    update();
    m_body->update();
}

void ListView::onModelChanged()
{
    // The old number means nothing in a replaced model, so no item is current until one is set.
    m_currentIndex = -1;
    updateMinimumColumnWidths();
    updateViewportGeometry();
    repaintAll();
    emit dataChanged();
}

void ListView::onRowsChanged()
{
    // The index keeps its number, not its item, and is only pulled back when the list got shorter;
    // an empty list gives -1. After a new order another item may stand there, hence the signal.
    m_currentIndex = std::min(m_currentIndex, m_model->itemCount() - 1);
    updateScrollBar();
    repaintAll();
    emit currentItemChanged();
}

void ListView::onItemsInserted(int first, int last)
{
    // Keeps the same item current: with 4 current, inserting rows 2 to 3 gives 4 + 3 - 2 + 1 = 6.
    // The model must already count the new rows, or the clamp in setCurrentIndex() would cut the
    // result.
    if (m_currentIndex >= first)
        setCurrentIndex(m_currentIndex + last - first + 1);
    if (updateScrollBar())
        return;
    // Everything from the first new row down has shifted, so the strip reaches to the end of the
    // list. With a header of 24, lines of 20 and first visible index 10, an insertion at 12 starts
    // at 24 + 2 * 20 = 64.
    const int top = m_headerHeight + (first - firstVisibleIndex()) * m_lineHeight;
    const int bottom = m_headerHeight + (m_model->itemCount() - firstVisibleIndex()) * m_lineHeight;
    if (top > height() || bottom < 0)
        return;
    const int from = std::max(top, m_headerHeight);
    const int to = std::max(bottom, m_headerHeight) - 1;
    // The strip was worked out in view coordinates and is moved into those of the body.
    m_body->update(QRect(0, from, width(), to - from + 1).translated(-m_body->pos()));
}

void ListView::onItemsRemoved(int first, int last)
{
    int index = m_currentIndex;
    // After removing rows 3 to 5, index 8 becomes 5 and index 4 becomes 3, the row that moved up
    // into the gap. If the gap was at the end, the clamp below picks the new last row.
    if (index > last)
        index -= last - first + 1;
    else if (index >= first)
        index = first;
    setCurrentIndex(std::min(index, m_model->itemCount() - 1));
    updateScrollBar();
}

void ListView::repaintAll()
{
    update();
    m_body->update();
    if (m_header)
        m_header->update();
}

void ListView::updateRows()
{
    m_body->update();
}

void ListView::onLongPressTimeout()
{
    // Reports where the pointer is now, in view coordinates, which may differ a little from the
    // press position.
    emit longMouseButtonPressed(mapFromGlobal(QCursor::pos()), m_longPressButton);
}

void ListView::updateRowHeights()
{
    m_lineHeight = Preferences::baseLineHeight();
    // A missing header or footer counts as 1, not 0, which cancels the one pixel by which the body
    // overlaps each of them.
    m_headerHeight = m_header ? Preferences::baseWidgetHeight() : 1;
    m_footerHeight = m_footer ? Preferences::baseWidgetHeight() : 1;
}

void ListView::updateMinimumColumnWidths()
{
    if (!m_model) {
        m_columnWidths.clear();
        m_minimumColumnWidths.clear();
        return;
    }
    const int columns = m_model->columnCount();
    m_columnWidths.resize(columns);
    m_minimumColumnWidths.resize(columns);
    // Only the stretching columns (the name) hold the view's width: what does
    // not fit of the others is cut off at the right edge, so that two lists
    // at a large font still fit side by side on the screen.
    int stretchSum = 0;
    for (int column = 0; column < columns; ++column) {
        m_minimumColumnWidths[column] = m_model->minimumColumnWidth(column);
        if (m_model->columnWidthPolicy(column) == 1)
            stretchSum += m_minimumColumnWidths.at(column);
    }
    // Sets the narrowest width a layout may give the view, with room for the scroll bar even while
    // it is hidden.
    setMinimumWidth(stretchSum + scrollBarWidth());
}

void ListView::updateViewportGeometry()
{
    // The body is sized first because the number of visible lines comes from its height. The 2
    // extra pixels overlap header and footer by one each: at height 300 with both 24 high, the
    // body is 254 high and starts at 23.
    m_body->resize(width(), height() - m_headerHeight - m_footerHeight + 2);
    layoutChildren(doUpdateScrollBar());
    updateColumnWidths();
}

void ListView::layoutChildren(bool scrollBarNeeded)
{
    // The body is not narrowed for the scroll bar, which lies on top of its right edge; hence
    // raise() below.
    m_scrollBar->setVisible(scrollBarNeeded);
    if (m_header)
        m_header->setGeometry(0, 0, width(), m_headerHeight);
    m_body->move(0, m_headerHeight - 1);
    if (m_footer)
        m_footer->setGeometry(0, height() - m_footerHeight, width(), m_footerHeight);
    if (scrollBarNeeded) {
        const int frame = frameWidth();
        m_scrollBar->setGeometry(width() - scrollBarWidth() - frame, m_headerHeight, scrollBarWidth(),
                                 m_body->height() - 2 * frame);
        m_scrollBar->raise();
    }
}

void ListView::updateColumnWidths()
{
    if (!m_model || m_columnWidths.isEmpty())
        return;
    const int columns = m_columnWidths.size();
    const int w = m_body->width();
    const int s = scrollBarWidth();
    if (m_viewMode == ViewMode::List) {
        // Example with width 500 and scroll bar 16: minimums of 100 (stretching), 80 and 60 give a
        // fixed sum of 80 + 76 = 156. The first column gets 344, and the last ends up with 60 + 16
        // = 76.
        int fixedSum = 0;
        int stretchSum = 0;
        for (int column = 0; column < columns; ++column) {
            const int minimum = m_minimumColumnWidths.at(column) + (column == columns - 1 ? s : 0);
            if (m_model->columnWidthPolicy(column) == 1)
                stretchSum += minimum;
            else
                fixedSum += minimum;
        }
        // No column gets less than its minimum, however narrow the view.
        const int stretchRoom = std::max(w - fixedSum, stretchSum);
        int total = 0;
        for (int column = 0; column < columns; ++column) {
            const int minimum = m_minimumColumnWidths.at(column);
            int width = minimum;
            // Spare room is shared in proportion to the minimum widths. The cast rounds down, and
            // the pixels lost go to the last column.
            if (m_model->columnWidthPolicy(column) == 1 && stretchSum > 0)
                width = int(double(minimum) * double(stretchRoom) / double(stretchSum));
            m_columnWidths[column] = width;
            total += width;
        }
        // The last column reaches under the scroll bar to the right edge.
        m_columnWidths[columns - 1] += std::max(0, w - total);
    } else {
        // In thumbnail mode there are no text columns to align, so the sortable ones share the
        // width evenly and the others get 0.
        int sortable = 0;
        for (int column = 0; column < columns; ++column)
            sortable += m_model->isColumnSortable(column) ? 1 : 0;
        const double share = sortable > 0 ? double(w - s) / sortable : 0.0;
        int given = 0;
        int k = 0;
        for (int column = 0; column < columns; ++column) {
            if (!m_model->isColumnSortable(column)) {
                m_columnWidths[column] = 0;
                continue;
            }
            ++k;
            // Rounds the running total instead of each share, so errors do not add up: 100 pixels
            // for 3 columns give 33, 34 and 33.
            m_columnWidths[column] = int(std::round(k * share - given));
            given += m_columnWidths.at(column);
        }
    }
    if (m_header)
        m_header->update();
    m_body->update();
}

bool ListView::updateScrollBar()
{
    const bool needed = doUpdateScrollBar();
    // isVisibleTo() tells whether the bar would show with the view; plain isVisible() is false
    // while the view itself is hidden and would cause needless layouts.
    if (needed == m_scrollBar->isVisibleTo(this))
        return false;
    layoutChildren(needed);
    return true;
}

bool ListView::doUpdateScrollBar()
{
    if (!m_model)
        return false;
    const int visible = visibleLines();
    int total = m_model->itemCount();
    if (m_viewMode == ViewMode::Thumbnails) {
        updateItemsPerRow();
        // Rounds up to whole rows: 10 items at 4 per row take (10 + 3) / 4 = 3 rows, each as many
        // lines high as a cell.
        total = (total + m_itemsPerRow - 1) / m_itemsPerRow * thumbnailCellLines();
    }
    m_scrollBar->setPageStep(visible);
    if (visible < total) {
        // The largest value puts the last line at the bottom of the view. If the range shrinks
        // below the current value, the bar lowers it and m_firstLine follows through the signal.
        m_scrollBar->setMaximum(total - visible);
        return true;
    }
    m_scrollBar->setMaximum(0);
    return false;
}

// Always leaves room for the scroll bar, so the count does not depend on whether the bar shows,
// which in turn depends on this count. A width of 500 less 16, at 120 per cell, gives 4.
void ListView::updateItemsPerRow()
{
    // However narrow the view, a row keeps one cell.
    m_itemsPerRow = std::max(1, (contentsRect().width() - scrollBarWidth()) / std::max(1, thumbnailMinimumCellWidth()));
}

int ListView::visibleLines() const
{
    // Counts full lines only: a height of 254 with lines of 20 gives 12. A line cut off at the
    // bottom therefore still counts as one to scroll to.
    return m_body->contentsRect().height() / m_lineHeight;
}

int ListView::scrollBarWidth() const
{
    return m_scrollBar->sizeHint().width();
}

QPoint ListView::toBody(const QPoint& pos) const
{
    return pos - m_body->pos();
}

}
