#pragma once

#include "gui/foundation/toolbar.h"

namespace OB {

class MainWindow;

// The row of drive and bookmark buttons below the panels.
class PlacesToolBar : public ToolBar
{
    Q_OBJECT

public:
    PlacesToolBar(MainWindow* mainWindow, QWidget* parent);
};

}
