// The editor of the predefined filters in a dialog of its own.

#include "gui/operations/operations.h"

#include "core/paths/texts.h"
#include "gui/foundation/dialog.h"
#include "gui/foundation/widgetutils.h"
#include "gui/operations/predefinedfilterspreferences.h"

namespace OB {

Dialog* Operations::showPredefinedFilterPreferences(QWidget* parent)
{
    const QString title =
        QStringLiteral("%1 (%2)").arg(Texts::get(Texts::Id::Filters), Texts::get(Texts::Id::Experimental));
    return WidgetUtils::showWidgetInDialog(new PredefinedFiltersPreferences(nullptr), title,
                                           QStringLiteral("manage_filters"), false, parent);
}

}
