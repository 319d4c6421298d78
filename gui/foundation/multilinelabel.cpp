/*
 * Sets up a label that wraps; both constructors end in the one taking the text.
 */
#include "gui/foundation/multilinelabel.h"

namespace OB {

MultilineLabel::MultilineLabel(QWidget* parent)
    : MultilineLabel(QString(), parent)
{
}

MultilineLabel::MultilineLabel(const QString& text, QWidget* parent)
    : QLabel(text, parent)
{
    setWordWrap(true);
    setOpenExternalLinks(true);
}

}
