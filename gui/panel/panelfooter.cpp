/*
 * Fills a view's footer once, in the constructor, and afterwards only passes folder changes on to
 * the drive info.
 */
#include "gui/panel/panelfooter.h"

#include "cpputils/qtut.h"
#include "gui/dirlist/dirlistmodel.h"
#include "gui/dirlist/dirlistview.h"
#include "gui/dirlist/driveinfowidget.h"
#include "gui/dirlist/selectioninfowidget.h"

namespace OB {

PanelFooter::PanelFooter(DirListView* view)
    : QObject(view)
    , m_selectionInfo(SelectionInfoWidget::addToFooter(view, view->model()))
    , m_driveInfo(new DriveInfoWidget(view))
{
    QtUt::connect(view, &DirListView::currentDirChanged, m_driveInfo, &DriveInfoWidget::setCurrentDir);
    // Comes after the selection info from the initializer list and before the drive info, which
    // keeps the two apart.
    view->addFooterStretch(1);
    view->addFooterChildWidget(m_driveInfo);
}

}
