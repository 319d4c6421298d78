#include "gui/dirlist/dirlistitem.h"

namespace OB {

// Out of line, so that the virtual table has one home.
DirListItem::~DirListItem() = default;

}
