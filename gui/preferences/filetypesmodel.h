#pragma once

#include "gui/dirlist/listmodel.h"

namespace OB {

// A list of file extensions, each with a check box that switches it on or
// off in the core preferences. Keeps no rows of its own: every call reads the
// preferences, so the list shows what is stored at its next repaint.
class FileTypesModel : public ListModel
{
    Q_OBJECT

public:
    int itemCount() const override;
    int columnCount() const override;
    QString columnName(int column) const override;
    RowData rowData(int row) const override;
    int columnWidthPolicy(int column) const override;
    Qt::CheckState checkState(int row) const override;
    void setChecked(int row, bool on) override;
    QStringList columnWidthPlaceholder(int column) const override;

protected:
    explicit FileTypesModel(QObject* parent);

    virtual QStringList extensions() const = 0;
    virtual bool isEnabled(const QString& extension) const = 0;
    virtual void setEnabled(const QString& extension, bool on) const = 0;
    // The text of the extension's row.
    virtual QString extensionText(const QString& extension) const;
};

}
