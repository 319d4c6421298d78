#pragma once

#include "gui/dirlist/listview.h"

#include <QSize>

namespace OB::Test {

// A view size whose body shows exactly `lines` list lines and, in thumbnail
// mode, `cells` minimum cells per row with a few pixels to spare.
QSize exactViewSize(const ListView& view, int cells, int lines);

// Sends a mouse event of the given type to the view at a point of the view.
void sendMouse(ListView& view, QEvent::Type type, const QPoint& pos, Qt::MouseButton button,
               Qt::MouseButtons buttons, Qt::KeyboardModifiers modifiers = Qt::NoModifier);

// The centre of the item's cell in view coordinates.
QPoint cellCenter(const ListView& view, int index);

}
