#pragma once

#include <QFrame>

namespace OB {

class ListView;

// The rows (list mode) or cells (thumbnail mode) of a ListView, painted from
// the model's row data. Input goes on to the view.
class ListBodyWidget : public QFrame
{
    Q_OBJECT

public:
    explicit ListBodyWidget(ListView* view);

    int fullyVisibleRowCount() const;
    // How far the first visible thumbnail row is scrolled above the top.
    int rowPixelOffset() const;
    // The grid index under a point of the body; -1 outside the contents and,
    // in thumbnail mode, right of the last full cell of a row.
    int indexAt(const QPoint& pos) const;
    QPoint cellPos(int index) const;
    QRect cellRect(int index) const;
    void updateIndex(int index);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void paintContents(QPainter& painter);
    void paintContentsListMode(QPainter& painter);
    void paintContentsThumbnailMode(QPainter& painter);
    bool isHighlighted(int index) const;

    ListView* m_view;
};

}
