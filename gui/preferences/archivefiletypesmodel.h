#pragma once

#include "gui/preferences/filetypesmodel.h"

namespace OB {

// The archive extensions the program knows; an enabled one is opened and
// listed like a folder.
class ArchiveFileTypesModel : public FileTypesModel
{
    Q_OBJECT

public:
    explicit ArchiveFileTypesModel(QObject* parent);

protected:
    QStringList extensions() const override;
    bool isEnabled(const QString& extension) const override;
    void setEnabled(const QString& extension, bool on) const override;
    QString extensionText(const QString& extension) const override;
};

}
