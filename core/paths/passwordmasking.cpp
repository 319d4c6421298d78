/*
 * Masks bytes by XOR with a 32-byte key repeated along the data; since x ^ k ^ k is x, masking and
 * unmasking are one operation, provided both use the same key.
 */
#include "core/paths/passwordmasking.h"

#include <QRandomGenerator>

#include <array>

namespace OB {

// --- Masking of archive passwords ---

namespace {

using MaskKey = std::array<quint8, 32>;

MaskKey createKey()
{
    QRandomGenerator generator = QRandomGenerator::securelySeeded();
    MaskKey key;
    for (quint8& byte : key)
        byte = quint8(generator.generate() >> 24);
    return key;
}

QByteArray xorByteArray(const QByteArray& data)
{
    // Made on first use; the initialisation of a local static is thread-safe.
    static const MaskKey key = createKey();
    QByteArray result(data.size(), Qt::Uninitialized);
    // Byte 32 meets key byte 0 again. With a key byte of 0x0F, 0x41 becomes 0x4E, and 0x4E becomes
    // 0x41.
    for (qsizetype i = 0; i < data.size(); ++i)
        result[i] = char(quint8(data.at(i)) ^ key[size_t(i) % key.size()]);
    return result;
}

}

QByteArray PasswordMasking::obfuscatePassword(const QByteArray& password)
{
    return xorByteArray(password);
}

QByteArray PasswordMasking::deobfuscatePassword(const QByteArray& masked)
{
    return xorByteArray(masked);
}

}
