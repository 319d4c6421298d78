/*
 * Shows the free space of the volume under the current folder: setCurrentDir finds the volume's
 * root and sets a first number, and the drive watcher's reports for that same root replace it.
 */
#include "gui/dirlist/driveinfowidget.h"

#include "core/services/corepreferences.h"
#include "core/services/driveinfo.h"
#include "core/services/driveswatcher.h"
#include "core/tasks/coreobjects.h"
#include "cpputils/qtut.h"
#include "gui/dirlist/itemtooltip.h"

#include <QHelpEvent>
#include <QStorageInfo>

namespace OB {

DriveInfoWidget::DriveInfoWidget(QWidget* parent) : LineLabel(parent)
{
    QtUt::connect(CoreObjects::drivesWatcher(), &DrivesWatcher::driveChanged, this,
                  &DriveInfoWidget::onDriveInfoChanged);
}

void DriveInfoWidget::setCurrentDir(const Path& dir)
{
    // A folder inside an archive is no place on a disk, so the volume is found through the archive
    // file.
    const Path local = dir.isArchived() ? dir.archiveFile() : dir;
    const QStorageInfo storage(local.toString());
    const Path root = Path::fromString(storage.rootPath(), true);
    // Within one volume the text stays as it is; newer numbers arrive through onDriveInfoChanged.
    if (root == m_rootPath)
        return;
    m_rootPath = root;
    updateSizeAvailable(storage.bytesAvailable());
}

void DriveInfoWidget::onDriveInfoChanged(const DriveInfo& info)
{
    if (info.path == m_rootPath)
        updateSizeAvailable(info.bytesAvailable);
}

void DriveInfoWidget::updateSizeAvailable(qint64 bytes)
{
    setText(tr(" %1 free ").arg(CorePreferences::formatSize(bytes)));
}

bool DriveInfoWidget::event(QEvent* event)
{
    if (event->type() == QEvent::ToolTip) {
        ItemToolTip::show(static_cast<QHelpEvent*>(event)->globalPos(), m_rootPath, false, window());
        return true;
    }
    return LineLabel::event(event);
}

}
