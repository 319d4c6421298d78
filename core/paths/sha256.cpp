/*
 * Fixes the digest to SHA-256; the engine argument is ignored.
 */
#include "core/paths/sha256.h"

namespace OB {

Sha256::Sha256(Engine)
    : Digest(Algorithm::Sha256)
{
}

}
