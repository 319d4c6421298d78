/*
 * Presents a subclass's extensions as rows with a check box column and a text column. Rows are
 * addressed by their position in extensions(), which is fetched anew on each call, so its order
 * must stay stable between calls.
 */
#include "gui/preferences/filetypesmodel.h"

#include "core/paths/texts.h"
#include "gui/foundation/preferences.h"

namespace OB {

FileTypesModel::FileTypesModel(QObject* parent)
    : ListModel(parent)
{
    m_checkColumn = 0;
}

int FileTypesModel::itemCount() const
{
    return int(extensions().size());
}

int FileTypesModel::columnCount() const
{
    return 2;
}

QString FileTypesModel::columnName(int column) const
{
    // The blank name is also the width placeholder of the check column, so its length matters.
    return column == 0 ? QStringLiteral("    ") : Texts::get(Texts::Id::Extension);
}

RowData FileTypesModel::rowData(int row) const
{
    RowData data;
    // The empty first text keeps the texts aligned with the columns: column 0 shows only the check
    // box.
    data.texts = QStringList{QString(), extensionText(extensions().at(row))};
    data.alternatedBackground = Preferences::hasAlternatedBackground(row);
    return data;
}

int FileTypesModel::columnWidthPolicy(int column) const
{
    // The check column keeps its minimum; the extensions take the rest.
    return column == 1 ? 1 : 0;
}

Qt::CheckState FileTypesModel::checkState(int row) const
{
    return isEnabled(extensions().at(row)) ? Qt::Checked : Qt::Unchecked;
}

void FileTypesModel::setChecked(int row, bool on)
{
    setEnabled(extensions().at(row), on);
    emit Preferences::instance()->changed();
}

QStringList FileTypesModel::columnWidthPlaceholder(int column) const
{
    return QStringList{columnName(column)};
}

QString FileTypesModel::extensionText(const QString& extension) const
{
    return extension;
}

}
