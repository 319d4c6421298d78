/*
 * Records the making of the filter dialog through FakeDialogs, with the view by address, and
 * load() as a plain call on the dialog.
 */
#include "fakedialogs.h"
#include "fakelog.h"

#include "gui/preferences/filterdialog.h"

namespace OB {

FilterDialog::FilterDialog(DirListView* view, QWidget* parent) : QDialog(parent)
{
    Test::FakeDialogs::made(this, QStringLiteral("FilterDialog"), {Test::pointerArgument(view)}, parent);
}

void FilterDialog::load()
{
    Test::FakeLog::record(QStringLiteral("FilterDialog::load"), {}, this);
}

}
