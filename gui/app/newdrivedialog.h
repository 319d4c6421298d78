#pragma once

#include "core/paths/path.h"
#include "gui/foundation/standarddialog.h"

namespace OB {

// Asks in which panel to open a drive that was just connected; closes by
// itself when the drive goes away again.
class NewDriveDialog : public StandardDialog
{
    Q_OBJECT

public:
    NewDriveDialog(const Path& driveRoot, QWidget* parent);

    void onDriveRemoved(const Path& path);

signals:
    void leftButtonClicked();
    void rightButtonClicked();

private:
    Path m_driveRoot;
};

}
