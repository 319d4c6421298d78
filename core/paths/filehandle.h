#pragma once

#include <QByteArray>
#include <QtGlobal>

struct stat;

namespace OB {

// An owned POSIX file descriptor for the whole-file work of the core (copying,
// comparing, hashing): reads and writes that retry on interruption, and an
// opening for reading that never blocks on a FIFO or device.
class FileHandle
{
public:
    FileHandle() = default;
    explicit FileHandle(int fd)
        : m_fd(fd)
    {
    }
    FileHandle(FileHandle&& other) noexcept
        : m_fd(other.release())
    {
    }
    FileHandle& operator=(FileHandle&& other) noexcept;
    FileHandle(const FileHandle&) = delete;
    FileHandle& operator=(const FileHandle&) = delete;
    ~FileHandle();

    // Opens a regular file (links followed) for reading. Anything else (folder,
    // FIFO, socket, device) is refused without being opened for real, so the
    // call never waits for a writer; the descriptor keeps O_NONBLOCK, which
    // regular files ignore. `status` receives the file's status.
    // On failure the handle is invalid and errno tells why (EINVAL: not a
    // regular file).
    static FileHandle openRegularFile(const QByteArray& path, struct stat* status = nullptr);

    bool isValid() const { return m_fd >= 0; }
    int fd() const { return m_fd; }

    // Reads until `size` bytes arrived or the file ended; -1 on a read error.
    qint64 read(char* data, qint64 size) const;
    // Writes every byte; false on an error (errno tells which).
    bool writeAll(const char* data, qint64 size) const;

    // Closes now; false when the system reported an error on closing (some
    // file systems report failed writes only here).
    bool close();
    int release();

private:
    int m_fd = -1;
};

}
