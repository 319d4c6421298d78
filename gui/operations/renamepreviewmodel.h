#pragma once

#include "core/paths/path.h"
#include "gui/dirlist/listmodel.h"

#include <QStringList>

namespace OB {

// Old and new names side by side, as the rename expression would make them.
class RenamePreviewModel : public ListModel
{
    Q_OBJECT

public:
    RenamePreviewModel(const Paths& paths, QObject* parent);

    int itemCount() const override;
    int columnCount() const override;
    QString columnName(int column) const override;
    RowData rowData(int row) const override;
    int columnWidthPolicy(int column) const override;

    void update(const QString& expression);
    const QStringList& newNames() const { return m_newNames; }

private:
    Paths m_paths;
    // One per path once updated; an expression that fails leaves it empty.
    QStringList m_newNames;
};

}
