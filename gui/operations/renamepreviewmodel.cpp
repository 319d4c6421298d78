/*
 * Feeds a two-column preview list: it keeps the paths it was given, and update() has the new names
 * worked out afresh and tells the view to reload.
 */
#include "gui/operations/renamepreviewmodel.h"

#include "core/paths/filenamecodec.h"
#include "core/paths/texts.h"
#include "core/services/renameutils.h"

namespace OB {

RenamePreviewModel::RenamePreviewModel(const Paths& paths, QObject* parent)
    : ListModel(parent)
    , m_paths(paths)
{
}

int RenamePreviewModel::itemCount() const
{
    return int(m_paths.size());
}

int RenamePreviewModel::columnCount() const
{
    return 2;
}

QString RenamePreviewModel::columnName(int column) const
{
    return Texts::get(column == 0 ? Texts::Id::Source : Texts::Id::Target);
}

RowData RenamePreviewModel::rowData(int row) const
{
    // The row count comes from the paths, so a row can lack a new name; value() then gives an
    // empty target cell, where at() would go out of bounds.
    RowData data;
    data.texts = {FileNameCodec::displayText(m_paths.at(row).name()),
                  FileNameCodec::displayText(m_newNames.value(row))};
    return data;
}

int RenamePreviewModel::columnWidthPolicy(int) const
{
    return 1;
}

void RenamePreviewModel::update(const QString& expression)
{
    m_newNames = RenameUtils::renameItems(m_paths, expression);
    emit rowsChanged();
}

}
