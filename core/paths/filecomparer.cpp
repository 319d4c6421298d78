/*
 * Reads both files in step, one block from each per round, until a difference, a failure, an abort
 * or their common end decides the outcome.
 */
#include "core/paths/filecomparer.h"

#include "core/paths/filehandle.h"
#include "core/paths/filenamecodec.h"

#include <cstring>

namespace OB {

// Size 0 leaves the buffers empty, and compareFiles() then falls back to 1 MiB blocks.
void FileComparer::reserveBuffers(int size)
{
    m_bufferA.resize(size);
    m_bufferB.resize(size);
}

int FileComparer::compareFiles(const Path& a, const Path& b, const AbortCallback& abort) const
{
    if (m_bufferA.isEmpty()) {
        m_bufferA.resize(1024 * 1024);
        m_bufferB.resize(1024 * 1024);
    }
    const qint64 blockSize = m_bufferA.size();

    // Only regular files: a FIFO would block the comparison for good.
    const FileHandle fileA = FileHandle::openRegularFile(FileNameCodec::encode(a.toString()));
    if (!fileA.isValid())
        return Error;
    const FileHandle fileB = FileHandle::openRegularFile(FileNameCodec::encode(b.toString()));
    if (!fileB.isValid())
        return Error;

    char* dataA = m_bufferA.data();
    char* dataB = m_bufferB.data();
    for (;;) {
        if (abort && abort())
            return Aborted;
        const qint64 countA = fileA.read(dataA, blockSize);
        if (countA < 0)
            return Error;
        const qint64 countB = fileB.read(dataB, blockSize);
        if (countB < 0)
            return Error;
        // read() falls short only at a file's end, so unequal counts mean unequal lengths: files
        // of 10 and 12 bytes part here, before any memcmp.
        if (countA != countB)
            return Different;
        if (countA == 0)
            return Equal;
        if (std::memcmp(dataA, dataB, size_t(countA)) != 0)
            return Different;
    }
}

bool FileComparer::filesEqual(const Path& a, const Path& b, const AbortCallback& abort) const
{
    // Error and Aborted give false too, so false alone does not prove that the contents differ.
    return compareFiles(a, b, abort) == Equal;
}

}
