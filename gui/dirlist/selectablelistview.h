#pragma once

#include "gui/dirlist/listview.h"

namespace OB {

class SelectableListModel;

// A ListView with a multiple selection kept in its SelectableListModel: keys
// and mouse pick the items, and a long left press enters a touch-style mode
// in which plain taps and drags toggle items.
class SelectableListView : public ListView
{
    Q_OBJECT

public:
    SelectableListView(bool header, bool footer, QWidget* parent);

    SelectableListModel* model() const;
    void setModel(SelectableListModel* model);

    // Toggles the current item and moves one down.
    void selectCurrentItem();
    // All, or none when all are selected.
    void selectAll();
    void setSelectionMode(bool on);
    bool hasSelectionMode() const { return m_selectionMode; }
    bool isSelectingWithMouseMove() const { return m_selectionStartRow != -1; }
    void toggleSelectionInSelectionMode(const QPoint& pos);
    void onMouseButtonPressTimeout(const QPoint& pos, Qt::MouseButton button);

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    // Lets the list view move the current index, then gives the passed
    // items the opposite of the first one's mark.
    void selectRangeByKey(QKeyEvent* event);

    bool m_selectionMode = false;
    int m_selectionStartRow = -1;
    bool m_selectionState = false;
};

}
