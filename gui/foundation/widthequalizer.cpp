/*
 * Keeps widgets, each with a function giving its width, and works out the widest on demand;
 * entries of destroyed widgets stay listed but are skipped.
 */
#include "gui/foundation/widthequalizer.h"

#include <algorithm>
#include <utility>

namespace OB {

WidthEqualizer::WidthEqualizer(QObject* parent)
    : QObject(parent)
{
}

void WidthEqualizer::registerWidget(QWidget* widget, WidthFunction width)
{
    m_entries.append(Entry{widget, std::move(width)});
}

int WidthEqualizer::widthHint() const
{
    int widest = 0;
    for (const Entry& entry : m_entries) {
        if (entry.widget)
            widest = std::max(widest, entry.width());
    }
    return widest;
}

}
