#pragma once

#include <QFrame>
#include <QPixmap>
#include <QStyleOptionHeader>

namespace OB {

class ListView;

// The column captions of a ListView with the sort arrow; in thumbnail mode
// the sortable columns as centred captions.
class ListHeaderWidget : public QFrame
{
    Q_OBJECT

public:
    ListHeaderWidget(ListView* view, QWidget* parent);

    QPixmap sortArrowPixmap(bool ascending) const;
    // A left-aligned horizontal section of the widget, in its state.
    static QStyleOptionHeader sectionOption(const QWidget* widget);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    ListView* m_view;
};

}
