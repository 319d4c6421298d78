#include "fakelog.h"

#include "gui/app/mainactions.h"
#include "gui/app/mainwindow.h"

namespace OB {

// The actions stay null until the program's action class exists.
MainActions::MainActions(MainWindow* mainWindow) : QObject(mainWindow)
{
    Test::FakeLog::record(QStringLiteral("MainActions"), {Test::pointerArgument(mainWindow)});
}

}
