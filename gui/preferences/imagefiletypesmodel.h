#pragma once

#include "gui/preferences/filetypesmodel.h"

namespace OB {

// The image extensions the installed image readers support; an enabled one
// is treated as an image, with thumbnails among others.
class ImageFileTypesModel : public FileTypesModel
{
    Q_OBJECT

public:
    explicit ImageFileTypesModel(QObject* parent);

protected:
    QStringList extensions() const override;
    bool isEnabled(const QString& extension) const override;
    void setEnabled(const QString& extension, bool on) const override;
};

}
