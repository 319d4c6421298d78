#include "fakelog.h"

#include "gui/panel/placestoolbar.h"

namespace OB {

// An empty row in the bottom bar.
PlacesToolBar::PlacesToolBar(MainWindow* mainWindow, QWidget* parent) : ToolBar(parent)
{
    Test::FakeLog::record(QStringLiteral("PlacesToolBar"), {Test::pointerArgument(mainWindow)});
}

}
