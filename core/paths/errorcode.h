#pragma once

namespace OB {

// Low-level outcome of a file-system call.
enum class ErrorCode {
    Success = 0,
    Canceled = 1,                 // the progress callback of a copy said stop
    Refused = 2,                  // target not removable or writable, or EPERM/EACCES on a folder
    TargetExists = 3,             // the target exists and overwriting was not allowed
    Unused = 4,
    InsufficientPrivileges = 5,   // worded by the copy job; no call produces it
    Failed = 6,                   // any other failure
};

}
