#pragma once

#include <QComboBox>

namespace OB {

// A combo box one base widget height high and at least ten average characters
// wide. It takes focus by click or tab only, so the wheel over a form does not
// land in it; Down over an edited first item brings the item's text back.
class LineComboBox : public QComboBox
{
    Q_OBJECT

public:
    explicit LineComboBox(QWidget* parent);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void keyPressEvent(QKeyEvent* event) override;
};

}
