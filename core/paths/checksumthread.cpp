#include "core/paths/checksumthread.h"

#include "core/paths/digest.h"
#include "core/paths/filehandle.h"
#include "core/paths/filenamecodec.h"

namespace OB {

namespace {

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
        // Empty where a read failed: the hash of a part is no checksum of the file.
        const QByteArray digest =
            Digest::ofFile(file, algorithmOf(m_type), [this] { return isInterruptionRequested(); });
        if (isInterruptionRequested())
            return;
        checksum = QString::fromLatin1(digest.toHex());
    }
    emit calculated(m_type, checksum);
}

}
