#include "fakelog.h"

#include "gui/app/newdrivedialog.h"

namespace OB {

// A plain dialog the test finds among the window's children and answers
// through its signals.
NewDriveDialog::NewDriveDialog(const Path& driveRoot, QWidget* parent)
    : StandardDialog(QStringLiteral("new_drive"), parent), m_driveRoot(driveRoot)
{
    Test::FakeLog::record(QStringLiteral("NewDriveDialog"), {QVariant::fromValue(driveRoot)}, parent);
}

void NewDriveDialog::onDriveRemoved(const Path& path)
{
    if (path == m_driveRoot)
        close();
}

}
