#pragma once

#include "core/paths/path.h"
#include "core/paths/pathinfo.h"
#include "core/tasks/archives/sevenziparchiver.h"
#include "gui/foundation/basedialog.h"
#include "gui/operations/basetaskdialog.h"

namespace OB {

class CheckBox;
class ItemNameComboBox;
class LineComboBox;
class LineEdit;
class LineLabel;
class LinePushButton;
class PathLineEdit;
class PushButton;

// The archive's name, format and folder, and for formats that can encrypt
// a password, before items are compressed. The last format and the name
// history are stored only when the dialog is accepted.
class CompressItemsDialog : public BaseTaskDialog
{
    Q_OBJECT

public:
    // The base name is the archive's name without its extension.
    CompressItemsDialog(const PathInfos& items, const Path& sourceDir, const Path& targetDir, const QString& baseName,
                        QWidget* parent);

    // The typed name, with the format appended when its extension differs.
    QString archiveName() const;
    Path archivePath() const;
    // A format that cannot encrypt gets no password, whatever was set before.
    CompressOptions options() const;
    QString format() const;
    static bool canEncrypt(const QString& format);

public slots:
    void updateButtons();
    void onArchiveFormatChanged();
    void onInSourceDirButtonClicked();
    void onOptionsClicked();
    void onOptionsDialogAccepted();
    void accept() override;

private:
    Path m_sourceDir;
    ItemNameComboBox* m_nameBox;
    LineComboBox* m_formatBox;
    PathLineEdit* m_locationEdit;
    PushButton* m_compressButton;
    LinePushButton* m_optionsButton;
    // Shown while a password is set that the format cannot use.
    LineLabel* m_passwordNote;
    CompressOptions m_options;
};

// Password and encryption settings of a 7z or zip archive.
class CompressItemsOptionsDialog : public BaseDialog
{
    Q_OBJECT

public:
    CompressItemsOptionsDialog(const QString& format, const CompressOptions& options, QWidget* parent);

    CompressOptions result() const;
    void setPasswordVisible(bool visible);
    void accept() override;

private:
    LineEdit* m_passwordEdit;
    LineEdit* m_confirmEdit;
    CheckBox* m_showPasswordBox;
    CheckBox* m_encryptHeadersBox = nullptr;
    LineComboBox* m_methodBox = nullptr;
};

}
