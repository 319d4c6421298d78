#include "gui/foundation/gui.h"

#include "core/tasks/issues.h"
#include "gui/tools/duplicatesresults.h"

#include <QEventLoop>

#include <QMetaType>

namespace OB {

void Gui::registerMetaTypes()
{
    qRegisterMetaType<DuplicatesResults>("DuplicatesResults");
    // A task's question and its wait loop travel to the task monitor as pointers.
    qRegisterMetaType<AbstractIssue*>("AbstractIssue*");
    qRegisterMetaType<QEventLoop*>("QEventLoop*");
}

}
