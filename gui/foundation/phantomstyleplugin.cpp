/*
 * Hands Qt a new PhantomStyle when the asked name matches, in any letter case.
 */
#include "gui/foundation/phantomstyleplugin.h"

#include "gui/foundation/phantomstyle.h"

namespace OB {

QStyle* PhantomStylePlugin::create(const QString& key)
{
    if (key.compare(PhantomStyle::styleName(), Qt::CaseInsensitive) == 0)
        return new PhantomStyle;
    return nullptr;
}

}
