/*
 * Holds the out-of-line definition of the entry's defaulted virtual destructor.
 */
#include "gui/tools/synchronizefoldersentry.h"

namespace OB {

SynchronizeFoldersEntry::~SynchronizeFoldersEntry() = default;

}
