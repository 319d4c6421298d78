#pragma once

#include <QByteArray>
#include <QByteArrayView>

#include <functional>
#include <memory>

struct evp_md_ctx_st;

namespace OB {

class FileHandle;

// A checksum computed by the system's libcrypto, which picks the processor's
// own instructions (SHA extensions and the like) where it has them.
class Digest
{
public:
    enum class Algorithm { Md5, Sha1, Sha256 };

    explicit Digest(Algorithm algorithm);
    ~Digest();
    Digest(const Digest&) = delete;
    Digest& operator=(const Digest&) = delete;

    void addData(QByteArrayView data);
    // The raw digest; the object is spent afterwards.
    QByteArray result();

    // The raw digest of what is left to read of the open file; empty when a
    // read fails (the digest of a part is none of the file) or when `stop`,
    // asked before each block, says to stop.
    static QByteArray ofFile(const FileHandle& file, Algorithm algorithm, const std::function<bool()>& stop = {});

private:
    struct ContextDeleter
    {
        void operator()(evp_md_ctx_st* context) const;
    };
    std::unique_ptr<evp_md_ctx_st, ContextDeleter> m_context;
};

}
