#pragma once

#include <QString>
#include <QUrl>

namespace OB {

// The crash marker: the file "lock" in the configuration folder, held while
// the program runs and removed when it ends in order. Found there but free at
// the start of a run, it tells that the previous run ended abnormally; that
// run is then reported to the maker's web service (when the build has one)
// and to the user (through StartNotice), once.
class CrashReporting
{
public:
    CrashReporting() = delete;

    // Takes the marker for this run; reports first when a dead run left it,
    // and notes it for the start's notice. Nothing happens when another
    // running instance holds it.
    static void createCrashLogFile();
    // Releases the marker, which removes its file, when this process holds it.
    static void removeCrashLogFile();
    // The same for a signal handler that ends the process: no allocation, no
    // lock, only the file's removal; the lock itself goes with the process.
    // False while the marker is being taken or released: the thread doing
    // that ends the process as soon as it knows whether the file is its own,
    // and the handler must return.
    static bool removeCrashLogFileFromSignalHandler();
    // SIGTERM ends the process with status 1, leaving no marker behind.
    static void installTerminationHandler();

    // Whether this process holds the marker.
    static bool holdsCrashLogFile();
    // The rich text of the message to the user; the tracker's address and the
    // support address are put in as text, only the link markup is rich text.
    // Without either, it only tells what happened.
    static QString messageText(const QUrl& issueTracker);
};

}
