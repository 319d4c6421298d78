// The bookmark and toolbar editors of the operations front end.

#include "gui/operations/operations.h"

#include "core/paths/texts.h"
#include "core/services/bookmarks.h"
#include "core/tasks/coreobjects.h"
#include "cpputils/qtut.h"
#include "gui/foundation/dialog.h"
#include "gui/foundation/widgetutils.h"
#include "gui/operations/bookmarkeditdialog.h"
#include "gui/operations/bookmarkspreferences.h"
#include "gui/operations/toolbarspreferences.h"

#include <QCursor>
#include <QMenu>

namespace OB {

// The same dialog serves a new bookmark and an existing one. The position of the folder's bookmark
// is looked up before the dialog opens, and storeBookmark() gets it together with the edited
// values; a rejected dialog stores nothing.
void Operations::editBookmark(const Path& folder, QWidget* parent)
{
    const int index = CoreObjects::bookmarks()->findIndexByPath(folder);
    auto* dialog = new BookmarkEditDialog(folder, true, true, parent);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    QtUt::connect(dialog, &QDialog::accepted, dialog, [dialog, index, folder] {
        BookmarkEditDialog::storeBookmark(index, folder, dialog->bookmark());
    });
    dialog->open();
}

// The page is made without a parent and handed to the helper, which puts it in a dialog. The
// dialog is returned to the caller.
Dialog* Operations::showBookmarkPreferences(QWidget* parent)
{
    return WidgetUtils::showWidgetInDialog(new BookmarksPreferences(nullptr), Texts::get(Texts::Id::Bookmarks),
                                           QStringLiteral("manage_bookmarks"), false, parent);
}

Dialog* Operations::showToolBarPreferences(QWidget* parent)
{
    return WidgetUtils::showWidgetInDialog(new ToolBarsPreferences(nullptr), Texts::get(Texts::Id::Toolbars),
                                           QStringLiteral("manage_toolbars"), true, parent);
}

// Blocks while the menu is open. Dismissing the menu gives a null action, which never equals the
// entry, so the preferences open only on a real choice.
void Operations::execToolBarsContextMenu(QWidget* parent)
{
    QMenu menu(parent);
    QAction* customize = menu.addAction(tr("Customize toolbars..."));
    if (menu.exec(QCursor::pos()) == customize)
        showToolBarPreferences(parent);
}

}
