/*
 * Maps each outcome code to the sentence shown to the user, some looked up through
 * QCoreApplication::translate and others through Texts. The stored detail takes part only for
 * ArchiverFailed and ArchiveBusy; for the other codes it is left out of the message.
 */
#include "core/paths/result.h"

#include "core/paths/texts.h"

#include <QCoreApplication>

namespace OB {

QString Result::errorMessage() const
{
    switch (code) {
    case Success:
    case Unused:
        return QString();
    case CanceledByUser:
        return QCoreApplication::translate("QObject", "Canceled by user.");
    case PathDoesNotExist:
        return Texts::get(Texts::Id::PathDoesNotExist);
    case PathIsEmpty:
        return QCoreApplication::translate("QObject", "Path is empty.");
    case ExpectedFolder:
        return QCoreApplication::translate("QObject", "Expected folder but found a file.");
    case AccessDenied:
        return Texts::get(Texts::Id::AccessDenied);
    case InvalidArchive:
        return QCoreApplication::translate("QObject", "Invalid archive.");
    case DuplicateItems:
        return QCoreApplication::translate("QObject", "Folder contains duplicate items. These items are not displayed.");
    case ArchiverFailedToStart:
        return Texts::get(Texts::Id::ArchiverFailedToStart);
    case ArchiverFailed:
        // The detail follows as it was stored, untranslated: "code 2" gives "Archiver failed. code
        // 2".
        return QCoreApplication::translate("QObject", "Archiver failed.") + QLatin1Char(' ') + detail;
    case InvalidFormat:
        return QCoreApplication::translate("QObject", "Path has invalid format.");
    case DriveDoesNotExist:
        return QCoreApplication::translate("QObject", "Drive does not exists.");
    case UnknownError:
        return QCoreApplication::translate("QObject", "Unknown error.");
    case UnsafeItems:
        return QCoreApplication::translate("QObject", "Archive contains items with unsafe paths. These items are not displayed.");
    case ArchiveBusy:
        // The detail is the whole message, so the maker of this result must supply a finished
        // sentence; an empty detail shows nothing.
        return detail;
    }
    // Reached only by a value outside the enumeration, as each enumerator returns above.
    return QString();
}

}
