/*
 * Computes checksums with libcrypto, either from data handed over in pieces or from an open file.
 * The constructor readies the context, addData feeds it and result closes it; ofFile runs that
 * whole sequence itself, block by block.
 */
#include "core/paths/digest.h"

#include "core/paths/filehandle.h"

#include <openssl/evp.h>

namespace OB {

namespace {

// Large enough that a read costs little beside hashing what it brought.
constexpr qint64 blockSize = 1024 * 1024;

const EVP_MD* digestOf(Digest::Algorithm algorithm)
{
    switch (algorithm) {
    case Digest::Algorithm::Md5:
        return EVP_md5();
    case Digest::Algorithm::Sha1:
        return EVP_sha1();
    case Digest::Algorithm::Sha256:
        // Leaves the switch for the return below, which gives the function a value on every path.
        break;
    }
    return EVP_sha256();
}

}

void Digest::ContextDeleter::operator()(evp_md_ctx_st* context) const
{
    EVP_MD_CTX_free(context);
}

Digest::Digest(Algorithm algorithm)
    : m_context(EVP_MD_CTX_new())
{
    // These digests are built into libcrypto; only a lack of memory fails here.
    if (!m_context || EVP_DigestInit_ex(m_context.get(), digestOf(algorithm), nullptr) != 1)
        qFatal("The checksum engine cannot start");
}

Digest::~Digest() = default;

void Digest::addData(QByteArrayView data)
{
    EVP_DigestUpdate(m_context.get(), data.data(), size_t(data.size()));
}

QByteArray Digest::result()
{
    // The buffer fits the longest digest; `size` then tells how much was written, such as 32 bytes
    // for SHA-256.
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int size = 0;
    EVP_DigestFinal_ex(m_context.get(), digest, &size);
    return QByteArray(reinterpret_cast<const char*>(digest), qsizetype(size));
}

QByteArray Digest::ofFile(const FileHandle& file, Algorithm algorithm, const std::function<bool()>& stop)
{
    Digest digest(algorithm);
    const std::unique_ptr<char[]> buffer(new char[blockSize]);
    for (;;) {
        if (stop && stop())
            return QByteArray();
        const qint64 count = file.read(buffer.get(), blockSize);
        if (count < 0)
            return QByteArray();
        // Zero bytes read means the end. An empty file thus still yields a full-length digest, and
        // an empty array always means failure or a stop.
        if (count == 0)
            return digest.result();
        digest.addData(QByteArrayView(buffer.get(), count));
    }
}

}
