/*
 * Both constructors pass their arguments to LineLabel and add nothing.
 */
#include "gui/foundation/formlabel.h"

namespace OB {

FormLabel::FormLabel(QWidget* parent)
    : LineLabel(parent)
{
}

FormLabel::FormLabel(const QString& text, QWidget* parent)
    : LineLabel(text, parent)
{
}

}
