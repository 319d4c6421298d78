/*
 * Gives the row type's virtual destructor its one out-of-line, defaulted definition.
 */
#include "gui/tools/duplicatesitem.h"

namespace OB {

DuplicatesItem::~DuplicatesItem() = default;

}
