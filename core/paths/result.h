#pragma once

#include <QMetaType>
#include <QString>

namespace OB {

// A user-facing outcome that renders its own message.
class Result
{
public:
    enum Code : qint32 {
        Success = 0,
        CanceledByUser = 1,
        PathDoesNotExist = 2,
        PathIsEmpty = 3,
        ExpectedFolder = 4,
        AccessDenied = 5,
        InvalidArchive = 6,
        DuplicateItems = 7,         // a warning: the listing is still usable
        Unused = 8,
        ArchiverFailedToStart = 9,
        ArchiverFailed = 10,        // the only code that shows its detail
        InvalidFormat = 11,
        DriveDoesNotExist = 12,
        UnknownError = 13,
        UnsafeItems = 14,           // a warning: records that could reach outside an archive were left out
                                    // (the detail names them, one per line)
        ArchiveBusy = 15,           // another change of the archive runs; nothing was tried (the detail says so)
    };

    Result() = default;
    Result(Code code, const QString& detail = QString())
        : code(code)
        , detail(detail)
    {
    }

    bool isOk() const { return code == Success; }
    bool isWarning() const { return code == DuplicateItems || code == UnsafeItems; }
    bool isCanceledByUser() const { return code == CanceledByUser; }
    bool hasAnyError() const { return code != Success && code != CanceledByUser; }
    bool testCode(Code c) const { return code == c; }
    // Translated at the time of the call.
    QString errorMessage() const;

    friend bool operator==(const Result&, const Result&) = default;

    Code code = Success;
    QString detail;
};

}

Q_DECLARE_METATYPE(OB::Result)
