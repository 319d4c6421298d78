#pragma once

#include <QScrollArea>

namespace OB {

// A scroll area for long forms: scrolls up and down only and is never
// narrower than its form, so no field gets cut off at the right.
class VerticalScrollArea : public QScrollArea
{
    Q_OBJECT

public:
    explicit VerticalScrollArea(QWidget* parent);

    bool eventFilter(QObject* watched, QEvent* event) override;

protected:
    void keyPressEvent(QKeyEvent* event) override;
};

}
