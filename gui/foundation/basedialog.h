#pragma once

#include "gui/foundation/dialog.h"

namespace OB {

// A dialog whose height follows its content.
class BaseDialog : public Dialog
{
    Q_OBJECT

public:
    BaseDialog(const QString& helpContext, QWidget* parent);
};

}
