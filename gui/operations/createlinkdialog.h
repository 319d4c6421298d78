#pragma once

#include "core/paths/path.h"

#include <QDialog>
#include <QString>

namespace OB {

// Asks for the name and folder of a new symbolic link to an item. It creates
// nothing; the caller reads the answer after acceptance.
class CreateLinkDialog : public QDialog
{
    Q_OBJECT

public:
    CreateLinkDialog(const Path& target, const Path& linkFolder, QWidget* parent);

    // What the link is to contain.
    QString targetPath() const;
    // The link to create.
    Path linkPath() const;

public slots:
    void accept() override;
};

}
