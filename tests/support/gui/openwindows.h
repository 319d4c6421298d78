#pragma once

#include <QApplication>
#include <QWidget>

namespace OB::Test {

// The visible top-level window that is a T or holds one; null when none is
// open. For windows an operation opens on its own and does not hand out.
template <class T>
QWidget* openWindowWith()
{
    for (QWidget* window : QApplication::topLevelWidgets()) {
        if (window->isVisible() && (qobject_cast<T*>(window) || window->findChild<T*>()))
            return window;
    }
    return nullptr;
}

}
