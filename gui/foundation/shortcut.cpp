/*
 * Chooses one whole list by reference; the two never mix.
 */
#include "gui/foundation/shortcut.h"

namespace OB {

const QList<QKeySequence>& Shortcut::currentShortcuts() const
{
    return customShortcuts.isEmpty() ? defaultShortcuts : customShortcuts;
}

}
