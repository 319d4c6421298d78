#pragma once

#include "cpputils/singleton.h"
#include "gui/foundation/standarddialog.h"

namespace OB {

// The program's name, version and origins. At most one is open.
class AboutDialog : public StandardDialog, public Singleton<AboutDialog>
{
    Q_OBJECT

public:
    explicit AboutDialog(QWidget* parent);
};

}
