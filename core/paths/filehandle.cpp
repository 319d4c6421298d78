#include "core/paths/filehandle.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace OB {

FileHandle& FileHandle::operator=(FileHandle&& other) noexcept
{
    if (this != &other) {
        close();
        m_fd = other.release();
    }
    return *this;
}

FileHandle::~FileHandle()
{
    close();
}

FileHandle FileHandle::openRegularFile(const QByteArray& path, struct stat* status)
{
    struct stat st;
    // Looking first keeps FIFOs and devices closed: opening one may block or
    // have side effects. O_NONBLOCK and the second look cover a swap in between.
    if (::stat(path.constData(), &st) != 0)
        return FileHandle();
    if (!S_ISREG(st.st_mode)) {
        errno = EINVAL;
        return FileHandle();
    }
    FileHandle handle(::open(path.constData(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK));
    if (!handle.isValid())
        return handle;
    if (::fstat(handle.fd(), &st) != 0)
        return FileHandle();
    if (!S_ISREG(st.st_mode)) {
        errno = EINVAL;
        return FileHandle();
    }
    // O_NONBLOCK stays: regular files ignore it, and a copy of many small
    // files would pay one more call per file to clear it.
    if (status)
        *status = st;
    return handle;
}

qint64 FileHandle::read(char* data, qint64 size) const
{
    qint64 done = 0;
    while (done < size) {
        const ssize_t n = ::read(m_fd, data + done, size_t(size - done));
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return -1;
        }
        if (n == 0)
            break;
        done += n;
    }
    return done;
}

bool FileHandle::writeAll(const char* data, qint64 size) const
{
    qint64 done = 0;
    while (done < size) {
        const ssize_t n = ::write(m_fd, data + done, size_t(size - done));
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        if (n == 0) {
            errno = ENOSPC;
            return false;
        }
        done += n;
    }
    return true;
}

bool FileHandle::close()
{
    if (m_fd < 0)
        return true;
    const int fd = m_fd;
    m_fd = -1;
    // Linux releases the descriptor even when close reports EINTR: never retry.
    return ::close(fd) == 0 || errno == EINTR;
}

int FileHandle::release()
{
    const int fd = m_fd;
    m_fd = -1;
    return fd;
}

}
