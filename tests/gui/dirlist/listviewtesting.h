#pragma once

#include "gui/dirlist/listview.h"

#include "recordinglistmodel.h"

#include <QMetaType>
#include <QSize>

// The view mode as a column of test data.
Q_DECLARE_METATYPE(OB::ViewMode)

namespace OB::Test {

// A view size whose body shows exactly `lines` list lines and, in thumbnail
// mode, `cells` minimum cells per row with a few pixels to spare.
QSize exactViewSize(const ListView& view, int cells, int lines);

// Sends a mouse event of the given type to the view at a point of the view.
void sendMouse(ListView& view, QEvent::Type type, const QPoint& pos, Qt::MouseButton button,
               Qt::MouseButtons buttons, Qt::KeyboardModifiers modifiers = Qt::NoModifier);

// The centre of the item's cell in view coordinates.
QPoint cellCenter(const ListView& view, int index);

// A shown view with a header over a recording model, sized so that the list
// shows 14 lines and the thumbnail mode 4 cells per row and 2 rows of cells.
template <class View>
struct ViewFixture
{
    ViewFixture(int rows, const QList<RecordingListModel::Column>& columns, bool footer)
        : model(rows, columns)
        , view(true, footer, nullptr)
    {
        view.setModel(&model);
        view.resize(exactViewSize(view, 4, 2 * view.thumbnailCellLines()));
        // A hidden window gets its resize only when shown.
        view.show();
    }

    RecordingListModel model;
    View view;
};

}
