#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QCryptographicHash>

#include <array>
#include <cstdint>

namespace OB {

// SHA-256 that uses the processor's SHA instructions where it has them,
// several times faster than the toolkit's portable code on large files.
class Sha256
{
public:
    enum class Engine { Best, Portable };

    explicit Sha256(Engine engine = Engine::Best);

    void addData(QByteArrayView data);
    // The 32-byte digest; the object is spent afterwards.
    QByteArray result();

    // Whether this processor has the SHA instructions.
    static bool hardwareSupported();

private:
    void compress(const uint8_t* blocks, size_t count);

    bool m_hardware;
    QCryptographicHash m_portable;
    std::array<uint32_t, 8> m_state;
    std::array<uint8_t, 64> m_pending{};
    size_t m_pendingSize = 0;
    uint64_t m_length = 0;
};

}
