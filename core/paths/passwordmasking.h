#pragma once

#include <QByteArray>

namespace OB {

// Passwords never stay in memory in plain form: they are XOR-ed with a
// random key drawn once per process, so the masked form means nothing
// outside this process. Either function undoes the other; both are
// thread-safe.
class PasswordMasking
{
public:
    PasswordMasking() = delete;

    static QByteArray obfuscatePassword(const QByteArray& password);
    static QByteArray deobfuscatePassword(const QByteArray& masked);
};

}
