#pragma once

#include <QString>

namespace OB::Test {

// Gives the test process a private home, XDG and temporary folders, the
// C.UTF-8 locale, UTC and the offscreen platform, before the application
// object exists.
// The private folders are removed when the process exits normally.
void prepareEnvironment();

// Sets the organisation and application names the settings store is keyed by.
void prepareApplication();

// The private home folder made by prepareEnvironment().
QString homeDir();

// The private folder of the process that holds the home and temporary folders;
// removed at exit.
QString privateDir();

}
