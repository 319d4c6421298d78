#pragma once

#include <Qt>

class QWidget;

namespace OB {

// Windows of which the program opens one at a time: each such class has a
// static instance() that gives the open one or null.
class SingleWindow
{
public:
    SingleWindow() = delete;

    // The window made by `create`, deleted on close, or null when one was
    // open already and came to the front instead.
    template <class Window, class Create>
    static Window* activateOrCreate(Create create)
    {
        if (activate(Window::instance()))
            return nullptr;
        Window* window = create();
        window->setAttribute(Qt::WA_DeleteOnClose);
        return window;
    }

private:
    // True when there was a window to bring to the front.
    static bool activate(QWidget* window);
};

}
