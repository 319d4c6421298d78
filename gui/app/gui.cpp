#include "gui/app/gui.h"

#include "core/tasks/issues.h"
#include "gui/tools/duplicatesresults.h"
#include "gui/tools/searchresults.h"

#include <QEventLoop>

#include <QMetaType>

namespace OB {

void Gui::registerMetaTypes()
{
    qRegisterMetaType<DuplicatesResults>("DuplicatesResults");
    qRegisterMetaType<SearchResults>("SearchResults");
    // A task's question and its wait loop travel to the task monitor as pointers.
    qRegisterMetaType<AbstractIssue*>("AbstractIssue*");
    qRegisterMetaType<QEventLoop*>("QEventLoop*");
}

}
