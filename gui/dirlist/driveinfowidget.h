#pragma once

#include "core/paths/path.h"
#include "core/services/driveinfo.h"
#include "gui/foundation/linelabel.h"

namespace OB {

// The free space of the drive that holds a list's folder. The storage is
// asked only when the folder moves to another drive; the drive watcher's
// reports keep the number current.
class DriveInfoWidget : public LineLabel
{
    Q_OBJECT

public:
    explicit DriveInfoWidget(QWidget* parent);

    void setCurrentDir(const Path& dir);
    const Path& rootPath() const { return m_rootPath; }

protected:
    bool event(QEvent* event) override;

private:
    void onDriveInfoChanged(const OB::DriveInfo& info);
    void updateSizeAvailable(qint64 bytes);

    Path m_rootPath;
};

}
