#pragma once

#include <QtGlobal>

namespace OB::Test {

// Whether the process is gone, or ended and not yet reaped by whoever took
// it on (its parent, or the system once its parent is gone).
bool processEnded(qint64 pid);

}
