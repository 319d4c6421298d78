#pragma once

#include "core/paths/path.h"

#include <QByteArray>

#include <functional>

namespace OB {

// Compares two files byte by byte in large blocks. A comparer keeps its
// buffers, so one used for many pairs allocates once; one comparer belongs to
// one thread at a time.
class FileComparer
{
public:
    // Outcomes of compareFiles.
    enum Outcome { Equal = 0, Different = 1, Error = 2, Aborted = 3 };
    // Asked before every block; true stops the comparison.
    using AbortCallback = std::function<bool()>;

    // Both buffers get `size` bytes; the block size is that size.
    void reserveBuffers(int size);
    // Equal, Different, Error (a file cannot be opened or read, or is no
    // regular file) or Aborted.
    int compareFiles(const Path& a, const Path& b, const AbortCallback& abort = {}) const;
    bool filesEqual(const Path& a, const Path& b, const AbortCallback& abort = {}) const;

private:
    // Scratch space of a const operation.
    mutable QByteArray m_bufferA;
    mutable QByteArray m_bufferB;
};

}
