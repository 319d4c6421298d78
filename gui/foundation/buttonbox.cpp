/*
 * Makes a horizontal Box without margins, filled from the front for right-to-left button order.
 */
#include "gui/foundation/buttonbox.h"

#include "gui/foundation/guiutils.h"
#include "gui/foundation/spacing.h"

#include <QHBoxLayout>

namespace OB {

ButtonBox::ButtonBox()
    : Box(new QHBoxLayout(), 0, Spacing::normal())
{
    setPrepend(GuiUtils::rightToLeftButtonOrder());
}

}
