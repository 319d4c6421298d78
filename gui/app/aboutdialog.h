#pragma once

#include "cpputils/singleton.h"
#include "gui/foundation/standarddialog.h"

class QProcess;

namespace OB {

class MultilineLabel;

// The program's name, version and origins, with the versions of the toolkit
// and the archiver actually in use. At most one is open.
class AboutDialog : public StandardDialog, public Singleton<AboutDialog>
{
    Q_OBJECT

public:
    explicit AboutDialog(QWidget* parent);
    ~AboutDialog() override;

private:
    // The archiver tells its version on its own time: the GUI never waits
    // for it.
    void askArchiverVersion();
    void updateText();

    MultilineLabel* m_label = nullptr;
    QProcess* m_archiver = nullptr;
    QString m_archiverText;
};

}
