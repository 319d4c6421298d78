#pragma once

#include "core/paths/path.h"
#include "gui/foundation/standarddialog.h"

#include <QList>

namespace OB {

class CheckBox;

// Asks before an image goes to the trash or is deleted, and offers the files
// of its base name beside it (sidecars and the like) to go with it.
class DeleteImageDialog : public StandardDialog
{
    Q_OBJECT

public:
    // A trash that the image cannot reach turns the question into one of
    // permanent deletion that says why.
    DeleteImageDialog(const Path& path, bool useTrash, const Paths& siblings, QWidget* parent);

    bool useTrashBin() const { return m_useTrash; }
    // The image, then each sibling still ticked, in sibling order.
    Paths pathsToDelete() const;

private:
    Path m_path;
    Paths m_siblings;
    bool m_useTrash;
    QList<CheckBox*> m_siblingCheckBoxes;
};

}
