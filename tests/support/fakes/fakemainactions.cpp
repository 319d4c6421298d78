#include "fakelog.h"

#include "gui/app/mainactions.h"
#include "gui/app/mainwindow.h"
#include "gui/foundation/action.h"

#include <QMenu>

#include <utility>

namespace OB {

// Real actions without icons, keys or handlers: code under test may show,
// enable and trigger them; a test connects to what it expects.
MainActions::MainActions(MainWindow* mainWindow) : QObject(mainWindow)
{
    Test::FakeLog::record(QStringLiteral("MainActions"), {Test::pointerArgument(mainWindow)});
    for (Action** action : {&m_cutAction, &m_copyAction, &m_pasteAction, &m_copyPathAction, &m_openAction,
                            &m_openWithAction, &m_renameAction, &m_viewFileAction, &m_editFileAction,
                            &m_copyToAction, &m_moveToAction, &m_moveToTrashAction, &m_deleteAction,
                            &m_propertiesAction, &m_compressToArchiveAction, &m_extractFromArchiveAction,
                            &m_folderContentAction, &m_makeFolderAction})
        *action = new Action(mainWindow);
    for (Action** action : {&m_newTabAction, &m_closeTabAction, &m_nextTabAction, &m_previousTabAction,
                            &m_zoomInAction, &m_zoomOutAction})
        *action = new Action(mainWindow);
    // Empty menus with their titles, so the menu bar looks as it will.
    const std::pair<QMenu**, const char*> menus[] = {{&m_panelsMenu, "Panels"},     {&m_itemsMenu, "Items"},
                                                     {&m_operationsMenu, "Operations"}, {&m_toolsMenu, "Tools"},
                                                     {&m_helpMenu, "Help"},         {&m_commandsMenu, "Commands"}};
    for (const auto& [menu, title] : menus)
        *menu = new QMenu(QString::fromLatin1(title), mainWindow);
}

}
