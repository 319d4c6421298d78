#include "core/paths/checksumthread.h"

#include "core/paths/digest.h"
#include "core/paths/filehandle.h"
#include "core/paths/filenamecodec.h"

#include <memory>

namespace OB {

namespace {

constexpr qint64 blockSize = 1024 * 1024;

Digest::Algorithm algorithmOf(int type)
{
    switch (type) {
    case ChecksumThread::Sha1:
        return Digest::Algorithm::Sha1;
    case ChecksumThread::Sha256:
        return Digest::Algorithm::Sha256;
    default:
        Q_ASSERT(type == ChecksumThread::Md5);
        return Digest::Algorithm::Md5;
    }
}

}

ChecksumThread::ChecksumThread(int type, const Path& file, QObject* parent)
    : QThread(parent)
    , m_type(type)
    , m_file(file)
{
}

ChecksumThread::~ChecksumThread()
{
    requestInterruption();
    wait();
}

void ChecksumThread::run()
{
    QString checksum;
    // Only regular files: opening a FIFO would block, and this object's
    // destructor would then wait for ever.
    const FileHandle file = FileHandle::openRegularFile(FileNameCodec::encode(m_file.toString()));
    if (file.isValid()) {
        Digest digest(algorithmOf(m_type));
        const std::unique_ptr<char[]> buffer(new char[blockSize]);
        bool complete = true;
        for (;;) {
            const qint64 count = file.read(buffer.get(), blockSize);
            if (count < 0) {
                // The hash of a part is no checksum of the file.
                complete = false;
                break;
            }
            if (count == 0)
                break;
            const QByteArrayView block(buffer.get(), count);
            digest.addData(block);
            if (isInterruptionRequested())
                return;
        }
        if (complete)
            checksum = QString::fromLatin1(digest.result().toHex());
    }
    emit calculated(m_type, checksum);
}

}
