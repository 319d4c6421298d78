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

// Links the system's MIME database into a data folder that a test names in
// XDG_DATA_DIRS in place of the system's: the toolkit looks for its database
// in the data folders again once a few seconds have passed, and without it a
// file would then have no type. Call it before the test changes XDG_DATA_DIRS,
// and keep the folder to the end of the run: the toolkit may go on reading a
// type's description from the folder it last found; false when there is no
// database to link or the link cannot be made.
bool linkSystemMimeDatabase(const QString& dataDir);

}
