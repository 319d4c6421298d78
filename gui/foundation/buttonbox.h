#pragma once

#include "gui/foundation/box.h"

namespace OB {

// A row of dialog buttons in the platform's order: add them as OK, Cancel,
// then place layout() in the dialog.
class ButtonBox : public Box
{
public:
    ButtonBox();
};

}
