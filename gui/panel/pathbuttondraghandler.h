#pragma once

class QAbstractButton;

namespace OB {

// Lets the path buttons (folder buttons, folder tabs, place buttons) be
// dragged onto a panel. Dragging is not there yet: registering a button
// leaves it an ordinary button.
class PathButtonDragHandler
{
public:
    PathButtonDragHandler() = delete;

    static void registerButton(QAbstractButton* button);
};

}
