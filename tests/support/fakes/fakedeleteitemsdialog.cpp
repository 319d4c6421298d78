/*
 * Stands in for the delete dialog: both constructors report to FakeDialogs::made() under one name,
 * so a test tells them apart by the second argument, a PathInfo or a Paths.
 */
#include "fakedialogs.h"

#include "gui/operations/deleteitemsdialog.h"

namespace OB {

DeleteItemsDialog::DeleteItemsDialog(bool toTrash, const PathInfo& item, QWidget* parent) : QDialog(parent)
{
    Test::FakeDialogs::made(this, QStringLiteral("DeleteItemsDialog"), {toTrash, QVariant::fromValue(item)}, parent);
}

DeleteItemsDialog::DeleteItemsDialog(bool toTrash, const Paths& paths, QWidget* parent) : QDialog(parent)
{
    Test::FakeDialogs::made(this, QStringLiteral("DeleteItemsDialog"), {toTrash, QVariant::fromValue(paths)}, parent);
}

}
