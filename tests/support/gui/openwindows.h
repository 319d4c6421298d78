#pragma once

#include <QApplication>
#include <QWidget>

namespace OB::Test {

// The visible window that is a T or shows one in itself (not in a window of
// its own); null when none is open. For windows an operation opens on its
// own and does not hand out.
template <class T>
QWidget* openWindowWith()
{
    for (QWidget* window : QApplication::topLevelWidgets()) {
        if (!window->isVisible())
            continue;
        if (qobject_cast<T*>(window))
            return window;
        for (T* inside : window->template findChildren<T*>()) {
            if (inside->window() == window)
                return window;
        }
    }
    return nullptr;
}

}
