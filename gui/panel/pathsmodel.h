#pragma once

#include "gui/dirlist/dirlistitem.h"
#include "gui/dirlist/listmodel.h"

#include <QList>

namespace OB {

// Folders found by a search, one column of paths, in the order found.
class PathsModel : public ListModel
{
    Q_OBJECT

public:
    explicit PathsModel(QObject* parent);

    int itemCount() const override;
    int columnCount() const override;
    QString columnName(int column) const override;
    RowData rowData(int row) const override;
    QPixmap icon(int row, bool highlighted, double dpr) const override;

    // Null outside the rows.
    Path path(int row) const;
    // Appended as they are; nothing is sorted or merged.
    void addItems(const PathInfos& infos);

private:
    QList<DirListItem> m_items;
};

}
