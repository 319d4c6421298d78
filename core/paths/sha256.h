#pragma once

#include "core/paths/digest.h"

namespace OB {

// SHA-256 through Digest. The engine choice is kept for existing callers:
// libcrypto itself uses the processor's SHA instructions where it has them.
class Sha256 : public Digest
{
public:
    enum class Engine { Best, Portable };

    explicit Sha256(Engine engine = Engine::Best);

    // Always true: the library's engine serves every processor.
    static bool hardwareSupported() { return true; }
};

}
