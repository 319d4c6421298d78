#pragma once

#include <QObject>

class QWidget;

namespace OB {

// Keeps a widget exactly as high as its content needs for its current width:
// at every layout request the height is fixed anew, from the height for the
// width when the widget has one, else from its size hint. Lives as the
// widget's child.
class FixedHeightHelper : public QObject
{
    Q_OBJECT

public:
    static void install(QWidget* widget);

    explicit FixedHeightHelper(QWidget* widget);

    // The watched widget.
    QWidget* window() const;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
};

}
