/*
 * Paints the visible items of a ListView, as full-width rows or as a grid of thumbnails, and
 * converts between points and item indexes. Scroll position, cell sizes and view mode are read
 * from the view, and texts, pictures and colours from its model, whenever they are needed; no copy
 * is kept here. paintEvent() leads to one painter per mode. indexAt(), cellPos() and cellRect()
 * repeat the painters' arithmetic, so a change to the layout has to be made in all of them.
 */
#include "gui/dirlist/listbodywidget.h"

#include "gui/dirlist/listmodel.h"
#include "gui/dirlist/listview.h"
#include "gui/foundation/preferences.h"

#include <QGuiApplication>
#include <QPainter>
#include <QScrollBar>
#include <QStyleOptionButton>

#include <algorithm>

namespace OB {

namespace {

// The pixmap's size in device-independent pixels.
QSize drawnSize(const QPixmap& pixmap)
{
    // A pixmap 64 pixels wide with a device pixel ratio of 2 takes 32 units in the painter's
    // coordinates, which is what centring needs.
    const QSizeF size = QSizeF(pixmap.size()) / pixmap.devicePixelRatio();
    return QSize(qRound(size.width()), qRound(size.height()));
}

// The row's own colour wins, also on the highlighted row.
QColor textColor(const RowData& data, bool highlighted, const QPalette& palette)
{
    if (data.textColor.isValid())
        return data.textColor;
    return palette.color(highlighted ? QPalette::HighlightedText : QPalette::WindowText);
}

}

ListBodyWidget::ListBodyWidget(ListView* view)
    : QFrame(view)
    , m_view(view)
{
    setFrameShape(QFrame::StyledPanel);
    setMouseTracking(true);
    // Input is the view's: it knows the rectangles of its children.
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

int ListBodyWidget::fullyVisibleRowCount() const
{
    // A row cut off at the bottom does not count: 110 pixels with cells of 20 give 5. The lower
    // bound of 1 prevents a division by zero while the cell height is 0.
    return contentsRect().height() / std::max(1, m_view->cellHeight());
}

int ListBodyWidget::rowPixelOffset() const
{
    if (m_view->viewMode() == ViewMode::List)
        return 0;
    return (m_view->firstLine() - m_view->firstRow() * m_view->linesPerRow()) * m_view->lineHeight();
}

// The result is not compared with the number of items, so a point below the last item gives an
// index past the end, which the caller has to check.
int ListBodyWidget::indexAt(const QPoint& pos) const
{
    const QRect contents = contentsRect();
    if (!contents.contains(pos))
        return -1;
    // With the hidden part added, y counts from the top of the first visible row, even where that
    // lies above the contents.
    const int y = pos.y() + rowPixelOffset() - contents.top();
    if (m_view->viewMode() == ViewMode::List)
        return m_view->firstVisibleIndex() + y / m_view->lineHeight();
    const int column = (pos.x() - contents.left()) / m_view->cellWidth();
    // Right of the last full cell: not the first item of the next row.
    if (column >= m_view->itemsPerRow())
        return -1;
    // With first index 8, 4 items per row and cells 100 high, y = 130 in column 2 gives 8 + 1 * 4
    // + 2 = 14.
    return m_view->firstVisibleIndex() + (y / m_view->cellHeight()) * m_view->itemsPerRow() + column;
}

QPoint ListBodyWidget::cellPos(int index) const
{
    const QRect contents = contentsRect();
    const int first = m_view->firstVisibleIndex();
    if (m_view->viewMode() == ViewMode::List)
        return QPoint(contents.left(), contents.top() + m_view->lineHeight() * (index - first));
    const int perRow = m_view->itemsPerRow();
    // The column comes from the index itself but the row from its distance to the first visible
    // index. The two agree only while the first visible index starts a row, that is, is a multiple
    // of the items per row.
    return QPoint(contents.left() + (index % perRow) * m_view->cellWidth(),
                  contents.top() + m_view->cellHeight() * ((index - first) / perRow) - rowPixelOffset());
}

QRect ListBodyWidget::cellRect(int index) const
{
    if (m_view->viewMode() == ViewMode::List)
        return QRect(cellPos(index), QSize(width(), m_view->lineHeight()));
    return QRect(cellPos(index), QSize(m_view->cellWidth(), m_view->cellHeight()));
}

void ListBodyWidget::updateIndex(int index)
{
    // A negative index stands for no item and repaints nothing.
    if (index >= 0)
        update(cellRect(index));
}

void ListBodyWidget::paintEvent(QPaintEvent* event)
{
    {
        // This painter must be gone before the base class paints the frame, as that opens its own
        // painter and a widget can have only one active at a time. The clip keeps partly visible
        // cells off the frame.
        QPainter painter(this);
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        painter.setClipRect(contentsRect());
        paintContents(painter);
    }
    QFrame::paintEvent(event);
}

void ListBodyWidget::paintContents(QPainter& painter)
{
    const ListModel* model = m_view->model();
    // The two painters use the model without a check of their own and rely on this one.
    if (!model || model->itemCount() == 0)
        return;
    if (m_view->viewMode() == ViewMode::List)
        paintContentsListMode(painter);
    else
        paintContentsThumbnailMode(painter);
}

bool ListBodyWidget::isHighlighted(int index) const
{
    return index == m_view->currentIndex() && m_view->isCurrentRowHighlighted();
}

void ListBodyWidget::paintContentsListMode(QPainter& painter)
{
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setFont(font());
    const ListModel* model = m_view->model();
    const QPalette palette = QGuiApplication::palette();
    const QRect contents = contentsRect();
    const int line = m_view->lineHeight();
    const int space = Preferences::spaceWidth();
    const int columns = model->columnCount();
    const int checkColumn = model->checkColumn();
    const double dpr = devicePixelRatioF();
    // The range includes its last row: with first row 10 and 5 rows that fit, rows 10 to 15 are
    // painted, or fewer where the model ends.
    const int first = m_view->firstVisibleIndex();
    // One partly visible row more than fit.
    const int last = std::min(first + fullyVisibleRowCount(), model->itemCount() - 1);
    // The last column reaches under the scroll bar; its texts end before it.
    const QScrollBar* bar = m_view->verticalScrollBar();
    // geometry() is in the coordinates of the bar's parent, so the body's own x is taken off to
    // get a position inside the body.
    const int textEnd = bar->isVisibleTo(m_view) ? bar->geometry().left() - pos().x() : width();

    int y = contents.top();
    for (int row = first; row <= last; ++row, y += line) {
        const RowData data = model->rowData(row);
        const bool highlighted = isHighlighted(row);
        const QPalette::ColorRole background = highlighted                 ? QPalette::Highlight
                                               : data.alternatedBackground ? QPalette::AlternateBase
                                                                           : QPalette::Base;
        // The background is filled before the opacity is lowered, so a half transparent row fades
        // its contents and not its background.
        painter.fillRect(QRect(contents.left(), y, contents.width(), line), palette.brush(background));
        painter.setOpacity(data.semitransparent ? 0.5 : 1.0);
        painter.setPen(textColor(data, highlighted, palette));

        int left = contents.left();
        for (int column = 0; column < columns; ++column) {
            const int columnWidth = m_view->columnWidth(column);
            const int right = left + columnWidth;
            if (column == checkColumn) {
                QStyleOptionButton option;
                option.initFrom(this);
                option.rect = QRect(left, y, columnWidth, line);
                // Only the size of the style's indicator is used; its position is replaced so that
                // the box sits in the middle of the cell.
                QRect indicator = style()->subElementRect(QStyle::SE_CheckBoxIndicator, &option, this);
                indicator.moveLeft(left + (columnWidth - indicator.width()) / 2);
                indicator.moveTop(y + (line - indicator.height()) / 2);
                option.rect = indicator;
                const Qt::CheckState state = model->checkState(row);
                option.state |= state == Qt::Checked          ? QStyle::State_On
                                : state == Qt::PartiallyChecked ? QStyle::State_NoChange
                                                                : QStyle::State_Off;
                // The dot and box stay opaque on a half transparent row.
                style()->drawPrimitive(QStyle::PE_IndicatorCheckBox, &option, &painter, this);
                left = right;
                continue;
            }
            int x = left;
            // An icon takes a square of one line height and moves the text right by that much.
            // Without an icon the text starts at the cell's left edge.
            if (column == 0) {
                const QPixmap icon = model->icon(row, highlighted, dpr);
                if (!icon.isNull()) {
                    const QSize size = drawnSize(icon);
                    painter.drawPixmap(x + (line - size.width()) / 2, y + (line - size.height()) / 2, icon);
                    x += line;
                }
            }
            if (column == data.thermometerColumn) {
                const QColor color = Preferences::thermometerColor(data.time);
                if (color.isValid()) {
                    // Opacity, pen and brush change for the dot alone; the text that follows needs
                    // the row's own values back.
                    painter.save();
                    painter.setOpacity(1.0);
                    painter.setPen(Qt::NoPen);
                    const int diameter = Preferences::thermometerSize();
                    const int offset = (line - diameter) / 2;
                    const QRect dot(x + offset, y + offset, diameter, diameter);
                    // The disc is first filled with the base colour, so a partly transparent dot
                    // colour mixes with that and not with the row's highlight.
                    painter.setBrush(palette.brush(QPalette::Base));
                    painter.drawEllipse(dot);
                    painter.setBrush(color);
                    painter.drawEllipse(dot);
                    painter.restore();
                }
                // The square stays reserved so that texts line up.
                x += line;
            }
            x += space;
            // The corner points belong to the rectangle, hence the -1. For a cell ending at 300, a
            // scroll bar at 280 and a space of 4, the text ends at 276.
            const QRect textRect(QPoint(x, y), QPoint(std::min(right, textEnd) - space, y + line - 1));
            QString text = data.texts.value(column);
            // Policy 1 shortens the text in its middle, so start and end stay readable. With other
            // policies a text that is too long is cut at the rectangle's edge.
            if (model->columnWidthPolicy(column) == 1)
                text = painter.fontMetrics().elidedText(text, Qt::ElideMiddle, textRect.width());
            // A line feed in a name shows as a blank: a cell is one line high.
            painter.drawText(textRect, int(model->columnTextAlignment(column) | Qt::AlignVCenter | Qt::TextSingleLine),
                             text);
            left = right;
        }
        // The next row's background has to be filled opaque again.
        painter.setOpacity(1.0);
    }
}

void ListBodyWidget::paintContentsThumbnailMode(QPainter& painter)
{
    painter.setFont(font());
    const ListModel* model = m_view->model();
    const QPalette palette = QGuiApplication::palette();
    const QRect contents = contentsRect();
    const int line = m_view->lineHeight();
    const int space = Preferences::spaceWidth();
    const int imageHeight = Preferences::thumbnailHeight();
    const int margin = Preferences::thumbnailMargin();
    const int cellWidth = m_view->cellWidth();
    const int cellHeight = m_view->cellHeight();
    const int perRow = m_view->itemsPerRow();
    const double dpr = devicePixelRatioF();
    const int offset = rowPixelOffset();
    // Rounded up to take in partly visible rows: an offset of 40, a height of 300 and cells of 100
    // give 439 / 100 = 4 rows.
    const int rows = (offset + contents.height() + cellHeight - 1) / cellHeight;
    const int first = m_view->firstVisibleIndex();
    // Unlike the last row in list mode, this end is exclusive.
    const int end = std::min(model->itemCount(), first + rows * perRow);
    const bool showName = Preferences::thumbnailShowName.value();
    const bool showSize = Preferences::thumbnailShowSize.value();
    const bool showTime = Preferences::thumbnailShowTime.value();

    for (int index = first; index < end; ++index) {
        const int k = index - first;
        const int x = contents.left() + (index % perRow) * cellWidth;
        const int y = contents.top() - offset + (k / perRow) * cellHeight;
        const RowData data = model->rowData(index);
        const bool highlighted = isHighlighted(index);
        painter.fillRect(QRect(x, y, cellWidth, cellHeight),
                         palette.brush(highlighted ? QPalette::Highlight : QPalette::Base));
        painter.setOpacity(data.semitransparent ? 0.5 : 1.0);
        const QPixmap thumbnail = model->thumbnail(index, highlighted, dpr);
        if (!thumbnail.isNull()) {
            const QSize size = drawnSize(thumbnail);
            painter.drawPixmap(x + int(0.5 * (cellWidth - size.width())),
                               y + margin + int(0.5 * (imageHeight - size.height())), thumbnail);
        }
        painter.setPen(textColor(data, highlighted, palette));
        int textTop = y + margin + imageHeight;
        const int textWidth = cellWidth - 2 * space;
        // The position in this array is also the position in the row's texts, so the model's first
        // three columns have to be name, size and time, in this order.
        const bool shown[] = {showName, showSize, showTime};
        for (int i = 0; i < 3; ++i) {
            if (!shown[i])
                continue;
            const QString text = painter.fontMetrics().elidedText(data.texts.value(i), Qt::ElideMiddle, textWidth);
            painter.drawText(QRect(x + space, textTop, textWidth, line), Qt::AlignCenter | Qt::TextSingleLine, text);
            // The position moves on for shown lines only, so a line switched off leaves no gap.
            textTop += line;
        }
        painter.setOpacity(1.0);
    }
}

}
