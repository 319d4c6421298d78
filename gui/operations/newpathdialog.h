#pragma once

#include "core/paths/path.h"
#include "gui/operations/basetaskdialog.h"

#include <QString>

namespace OB {

class EditableComboBox;
class LineLabel;
class PushButton;

// Asks for the name or relative path of an item to create below a folder.
// It creates nothing; the caller reads path() after acceptance.
class NewPathDialog : public BaseTaskDialog
{
    Q_OBJECT

public:
    NewPathDialog(const QString& title, const QString& text, const Path& parentDir, const QString& label,
                  const QString& historyKey, bool keepOkEnabled, const QString& helpContext, QWidget* parent);

    // Null before acceptance and after acceptance of an empty text.
    Path path() const { return m_path; }

public slots:
    void onTextChanged();
    void accept() override;

private:
    QString normalizedText() const;

    EditableComboBox* m_nameBox;
    LineLabel* m_statusLabel;
    PushButton* m_okButton;
    Path m_parentDir;
    Path m_path;
    bool m_keepOkEnabled;
};

class MakeDirDialog : public NewPathDialog
{
    Q_OBJECT

public:
    // `name` is offered, as typed before.
    MakeDirDialog(const Path& parentDir, QWidget* parent, const QString& name = QString());
};

class CreateFileDialog : public NewPathDialog
{
    Q_OBJECT

public:
    CreateFileDialog(const QString& name, const Path& parentDir, QWidget* parent);
};

}
