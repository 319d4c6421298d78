#pragma once

#include <QFrame>

class QHBoxLayout;

namespace OB {

// The bar below a ListView that holds status widgets.
class ListFooterWidget : public QFrame
{
    Q_OBJECT

public:
    explicit ListFooterWidget(QWidget* parent);

    void addChildWidget(QWidget* widget);
    void addStretch(int stretch);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QHBoxLayout* m_layout;
};

}
