#pragma once

#include "core/paths/path.h"
#include "gui/foundation/standarddialog.h"

namespace OB {

class PushButton;

// Asks in which panel a drive that was just connected opens. Closes by itself
// when that drive goes away again; the panel is changed only by whoever
// listens to the two panel signals.
class NewDriveDialog : public StandardDialog
{
    Q_OBJECT

public:
    NewDriveDialog(const Path& driveRoot, QWidget* parent);

    Path driveRoot() const { return m_driveRoot; }
    PushButton* leftButton() const { return m_leftButton; }
    PushButton* rightButton() const { return m_rightButton; }
    PushButton* cancelButton() const { return m_cancelButton; }

    void onDriveRemoved(const OB::Path& path);

signals:
    void leftButtonClicked();
    void rightButtonClicked();

private:
    const Path m_driveRoot;
    PushButton* m_leftButton;
    PushButton* m_rightButton;
    PushButton* m_cancelButton;
};

}
