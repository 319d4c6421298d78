#pragma once

#include <QObject>

class QWidget;

// Closes a window on Escape without any modifier. A child of its window.
class ClosingWindowHandler : public QObject
{
    Q_OBJECT

public:
    explicit ClosingWindowHandler(QWidget* window);

    static void registerClosingHandler(QWidget* window);

    bool eventFilter(QObject* watched, QEvent* event) override;
};
