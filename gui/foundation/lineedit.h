#pragma once

#include <QLineEdit>

namespace OB {

// A line edit one base widget height high and at least ten average
// characters wide.
class LineEdit : public QLineEdit
{
    Q_OBJECT

public:
    explicit LineEdit(QWidget* parent);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

    // Ten average characters of the widget's font: the narrowest a text field
    // of a form may become.
    static int minimumTextWidth(const QWidget* widget);
};

}
