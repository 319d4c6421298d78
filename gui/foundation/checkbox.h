#pragma once

#include <QCheckBox>

namespace OB {

// A check box one base widget height high.
class CheckBox : public QCheckBox
{
    Q_OBJECT

public:
    explicit CheckBox(QWidget* parent);
    CheckBox(const QString& text, QWidget* parent);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
};

}
