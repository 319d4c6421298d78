#pragma once

#include <QFrame>
#include <QList>
#include <QPoint>
#include <QTimer>

class QScrollBar;

namespace OB {

class ListBodyWidget;
class ListFooterWidget;
class ListHeaderWidget;
class ListModel;

enum class ViewMode { List = 0, Thumbnails = 1 };

// The program's own list widget: a header, a body and a footer painted from a
// ListModel, and a vertical scroll bar that counts lines. Nothing per item is
// laid out or stored, so a list of any length costs only its visible rows.
// GUI thread only.
class ListView : public QFrame
{
    Q_OBJECT

public:
    // How a caller wants the current item brought into view; any value not
    // listed does not scroll.
    enum ScrollMode { ScrollIntoView = 0, ScrollToCenter = 1, ScrollIntoViewLeast = 2, NoScrolling = 3 };

    ListView(bool header, bool footer, QWidget* parent);
    ~ListView() override;

    void setModel(ListModel* model);
    ListModel* model() const { return m_model; }

    ViewMode viewMode() const { return m_viewMode; }
    void setViewMode(ViewMode mode);
    void toggleViewMode();

    void setSorting(int column, Qt::SortOrder order);
    void changeSortColumn(int column);

    void setCurrentRowHighlighted(bool on);
    bool isCurrentRowHighlighted() const { return m_currentRowHighlighted; }

    void updateMetrics();

    // The view must have a footer.
    void addFooterChildWidget(QWidget* widget);
    void addFooterStretch(int stretch);

    int currentIndex() const { return m_currentIndex; }
    bool hasCurrentIndex() const { return isValidIndex(m_currentIndex); }
    bool isValidIndex(int index) const;
    void setCurrentIndex(int index);
    // The item under a point of the view; -1 over no item.
    int indexAt(const QPoint& pos) const;
    // The grid index under the point, not checked against the item count.
    int virtualIndexAt(const QPoint& pos) const;
    int columnAt(int x) const;
    int columnWidth(int column) const;
    QRect cellRect(int index) const;
    int lineHeight() const { return m_lineHeight; }
    int firstLine() const { return m_firstLine; }
    int firstRow() const { return m_firstLine / linesPerRow(); }
    int firstVisibleIndex() const { return firstRow() * m_itemsPerRow; }
    int itemsPerRow() const { return m_itemsPerRow; }
    int linesPerRow() const;
    int thumbnailCellLines() const;
    int cellWidth() const;
    int cellHeight() const { return linesPerRow() * m_lineHeight; }
    int thumbnailCellHeight() const { return thumbnailCellLines() * m_lineHeight; }
    int thumbnailMinimumCellWidth() const;
    bool isCurrentRowFullyVisible() const;
    QPoint mousePressPosition() const { return m_pressPos; }
    int headerHeight() const { return m_headerHeight; }
    bool iconHit(const QPoint& pos) const;

    void scrollCurrentIndexToView();
    void scrollCurrentIndexToCenter();
    void scrollToCurrentIndex(ScrollMode mode);

    void hideToolTip();
    void resetLongMouseButtonPress();

    ListHeaderWidget* header() const { return m_header; }
    ListBodyWidget* body() const { return m_body; }
    ListFooterWidget* footer() const { return m_footer; }
    QScrollBar* verticalScrollBar() const { return m_scrollBar; }

    QSize sizeHint() const override;

signals:
    void itemActivated(int index);
    void currentIndexChanged(int index);
    void currentItemChanged();
    void dataChanged();
    void toolTipRequested(int index);
    void viewModeChanged();
    void longMouseButtonPressed(QPoint pos, Qt::MouseButton button);

protected:
    bool event(QEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void changeEvent(QEvent* event) override;

    // Moves the current index by keys or mouse; `extendChecks` marks the
    // passed items of a checkable model, up to and with the target when
    // `inclusive`.
    void moveIndexTo(int index, bool extendChecks, bool inclusive);
    void toggleCheckedItem(int index);
    void toggleCheckedItems(int target, bool inclusive);
    // Shift and no other modifier, the keypad flag aside.
    static bool isShiftOnly(Qt::KeyboardModifiers modifiers);

private:
    void repaintAll();
    void onScrollBarValueChanged(int value);
    void onModelChanged();
    void onRowsChanged();
    void onItemsInserted(int first, int last);
    void onItemsRemoved(int first, int last);
    void updateRows();
    void onLongPressTimeout();

    void updateRowHeights();
    void updateMinimumColumnWidths();
    void updateViewportGeometry();
    void updateColumnWidths();
    // Re-lays out only when the bar's need changed; true then.
    bool updateScrollBar();
    // Sets range and page step; whether the bar is needed.
    bool doUpdateScrollBar();
    void layoutChildren(bool scrollBarNeeded);
    void updateItemsPerRow();
    int visibleLines() const;
    int scrollBarWidth() const;
    QPoint toBody(const QPoint& pos) const;

    ListModel* m_model = nullptr;
    QScrollBar* m_scrollBar = nullptr;
    int m_currentIndex = -1;
    int m_firstLine = 0;
    int m_lineHeight = 1;
    int m_headerHeight = 1;
    int m_footerHeight = 1;
    int m_sizeHintRows = 3;
    QList<int> m_columnWidths;
    QList<int> m_minimumColumnWidths;
    bool m_currentRowHighlighted = true;
    ListHeaderWidget* m_header = nullptr;
    ListFooterWidget* m_footer = nullptr;
    ListBodyWidget* m_body = nullptr;
    ViewMode m_viewMode = ViewMode::List;
    int m_itemsPerRow = 1;
    QPoint m_pressPos;
    QTimer m_longPressTimer;
    Qt::MouseButton m_longPressButton = Qt::NoButton;
};

}
