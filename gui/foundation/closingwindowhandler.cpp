/*
 * Watches a window's key presses through an event filter and turns a plain Escape into close().
 * The filter is a child of the window, so the two are destroyed together.
 */
#include "gui/foundation/closingwindowhandler.h"

#include <QKeyEvent>
#include <QWidget>

ClosingWindowHandler::ClosingWindowHandler(QWidget* window)
    : QObject(window)
{
}

void ClosingWindowHandler::registerClosingHandler(QWidget* window)
{
    window->installEventFilter(new ClosingWindowHandler(window));
}

bool ClosingWindowHandler::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(event);
        if (key->key() == Qt::Key_Escape && key->modifiers() == Qt::NoModifier) {
            if (auto* widget = qobject_cast<QWidget*>(watched)) {
                widget->close();
                // The key is consumed even if the window refuses to close, so its own Escape
                // handling does not run as well.
                return true;
            }
        }
    }
    return QObject::eventFilter(watched, event);
}
