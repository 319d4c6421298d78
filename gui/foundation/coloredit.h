#pragma once

#include <QColor>
#include <QSpinBox>
#include <QWidget>

namespace OB {

// One colour component, as narrow as its own hint and one widget height high.
class ColorSpinBox : public QSpinBox
{
public:
    explicit ColorSpinBox(QWidget* parent);
    QSize sizeHint() const override;
};

// A colour as red, green, blue and alpha boxes of 0 to 255.
class ColorEdit : public QWidget
{
    Q_OBJECT

public:
    explicit ColorEdit(QWidget* parent);

    QColor color() const;
    // Nothing for the colour shown; else each box that changes reports the
    // colour shown at that moment, and the new colour is reported last.
    void setColor(const QColor& color);

    ColorSpinBox* component(int index) const { return m_boxes[index]; }

signals:
    void colorChanged(const QColor& color);

private:
    ColorSpinBox* m_boxes[4];
};

}
