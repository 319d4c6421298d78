#pragma once

#include "cpputils/singleton.h"

#include <QObject>
#include <QPoint>
#include <QPointer>

class QAbstractButton;
class QMouseEvent;
class QWidget;

namespace OB {

class LinePushButton;

// Lets the path buttons (folder buttons, folder tabs, place buttons) be
// dragged inside the main window: onto a panel to send it there, or a
// bookmark onto another bookmark to reorder them. Not a platform drag: a
// frameless copy of the button follows the pointer, enabled where a release
// would do something. One process-wide event filter; the application makes
// it. Until then registering leaves a button an ordinary button.
class PathButtonDragHandler : public QObject, public Singleton<PathButtonDragHandler>
{
    Q_OBJECT

public:
    explicit PathButtonDragHandler(QObject* parent);
    ~PathButtonDragHandler() override;

    // Twice is as once.
    static void registerButton(QAbstractButton* button);

    bool isDragging() const { return !m_floatingButton.isNull(); }
    LinePushButton* floatingButton() const;
    // Ends a press or a drag.
    void reset();

    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    bool filterWhileIdle(QAbstractButton* button, QEvent* event);
    bool filterWhileDragging(QEvent* event);
    void startDrag(const QPoint& globalPos);
    void onRelease(const QPoint& globalPos);
    // The main window's widget under the global position; null outside it.
    static QWidget* widgetAt(const QPoint& globalPos);

    QPointer<QAbstractButton> m_pressedButton;
    QPoint m_pressPos;
    QPointer<LinePushButton> m_floatingButton;
};

}
