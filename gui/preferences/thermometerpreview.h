#pragma once

#include <QColor>
#include <QWidget>

namespace OB {

// The age scale of the time thermometer as a horizontal gradient, from the
// hottest colour at the left to the coolest at the right.
class ThermometerPreview : public QWidget
{
    Q_OBJECT

public:
    explicit ThermometerPreview(QWidget* parent);

    QSize sizeHint() const override;

    // Set by the dialog, which repaints the preview after.
    QColor hottestColor;
    QColor coolestColor;

protected:
    void paintEvent(QPaintEvent* event) override;
};

}
