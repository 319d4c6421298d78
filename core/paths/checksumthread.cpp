#include "core/paths/checksumthread.h"

#include "core/paths/filehandle.h"
#include "core/paths/filenamecodec.h"
#include "core/paths/sha256.h"

#include <QCryptographicHash>

#include <memory>
#include <optional>

namespace OB {

namespace {

constexpr qint64 blockSize = 1024 * 1024;

QCryptographicHash::Algorithm algorithmOf(int type)
{
    switch (type) {
    case ChecksumThread::Sha1:
        return QCryptographicHash::Sha1;
    case ChecksumThread::Sha256:
        return QCryptographicHash::Sha256;
    default:
        Q_ASSERT(type == ChecksumThread::Md5);
        return QCryptographicHash::Md5;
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
        // SHA-256 is the common choice for big files: it gets the fast engine.
        std::optional<OB::Sha256> sha256;
        std::optional<QCryptographicHash> other;
        if (m_type == Sha256)
            sha256.emplace();
        else
            other.emplace(algorithmOf(m_type));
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
            if (sha256)
                sha256->addData(block);
            else
                other->addData(block);
            if (isInterruptionRequested())
                return;
        }
        if (complete)
            checksum = QString::fromLatin1((sha256 ? sha256->result() : other->result()).toHex());
    }
    emit calculated(m_type, checksum);
}

}
