#include "gui/foundation/gui.h"

#include "gui/tools/duplicatesresults.h"

#include <QMetaType>

namespace OB {

void Gui::registerMetaTypes()
{
    qRegisterMetaType<DuplicatesResults>("DuplicatesResults");
}

}
