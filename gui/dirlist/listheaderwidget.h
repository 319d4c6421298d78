#pragma once

#include <QFrame>
#include <QPixmap>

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

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    ListView* m_view;
};

}
