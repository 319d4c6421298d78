#pragma once

#include "core/paths/path.h"

#include <QDialog>
#include <QString>

namespace OB {

// Asks for the name or relative path of an item to create below a folder.
// It creates nothing; the caller reads path() after acceptance.
class NewPathDialog : public QDialog
{
    Q_OBJECT

public:
    NewPathDialog(const QString& title, const QString& text, const Path& parentDir, const QString& label,
                  const QString& historyKey, bool keepOkEnabled, const QString& helpContext, QWidget* parent);

    // Null before acceptance and after acceptance of an empty text.
    Path path() const;

public slots:
    void accept() override;
};

class MakeDirDialog : public NewPathDialog
{
    Q_OBJECT

public:
    MakeDirDialog(const Path& parentDir, QWidget* parent);
};

class CreateFileDialog : public NewPathDialog
{
    Q_OBJECT

public:
    CreateFileDialog(const QString& name, const Path& parentDir, QWidget* parent);
};

}
