#pragma once

#include <QObject>

namespace OB {

class DirListView;
class DriveInfoWidget;
class SelectionInfoWidget;

// What a panel shows in its list's footer: the selection at the left and the
// free space of the folder's drive at the right, fed by the view's model and
// its folder changes. A child of the view, made once the view has its model.
class PanelFooter : public QObject
{
    Q_OBJECT

public:
    explicit PanelFooter(DirListView* view);

    SelectionInfoWidget* selectionInfo() const { return m_selectionInfo; }
    DriveInfoWidget* driveInfo() const { return m_driveInfo; }

private:
    SelectionInfoWidget* m_selectionInfo;
    DriveInfoWidget* m_driveInfo;
};

}
