#pragma once

#include "cpputils/singleton.h"
#include "gui/foundation/standarddialog.h"

#include <QString>

namespace OB {

class LineComboBox;
class PushButton;

// Offers another version of the program: the service's message about it, the
// update-check period, and the choice to update now, to ignore the version in
// background checks, or to close. At most one exists at a time.
class VersionUpdaterDialog : public StandardDialog, public Singleton<VersionUpdaterDialog>
{
    Q_OBJECT

public:
    VersionUpdaterDialog(bool userRequest, const QString& version, const QString& message, bool installerOffered,
                         QWidget* parent);

    PushButton* updateButton() const { return m_updateButton; }
    // Null for a check the user asked for.
    PushButton* ignoreButton() const { return m_ignoreButton; }
    LineComboBox* periodicityCombo() const { return m_periodicityCombo; }

signals:
    void updateButtonClicked();
    void ignoreButtonClicked();

private:
    void onUpdateButtonClicked();
    void onIgnoreButtonClicked();

    QString m_version;
    PushButton* m_updateButton = nullptr;
    PushButton* m_ignoreButton = nullptr;
    LineComboBox* m_periodicityCombo = nullptr;
};

}
