#include "gui/panel/pathbuttondraghandler.h"

namespace OB {

void PathButtonDragHandler::registerButton(QAbstractButton* /*button*/)
{
}

}
