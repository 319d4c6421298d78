#pragma once

#include "gui/foundation/basedialog.h"

namespace OB {

// Base of the dialogs that prepare a task. All of them share one remembered
// width: widening one opens the next one as wide.
class BaseTaskDialog : public BaseDialog
{
public:
    BaseTaskDialog(const QString& helpContext, QWidget* parent);
    ~BaseTaskDialog() override;
};

}
