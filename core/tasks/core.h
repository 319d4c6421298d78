#pragma once

namespace OB {

// Process-wide set-up of the core library; at the top of its layers, it sees
// the types of each.
class Core
{
public:
    Core() = delete;

    // Makes the core value types usable in queued signals between threads,
    // each also under its short name. Runs once at start-up, before any
    // queued connection carries one of them.
    static void registerMetaTypes();
};

}
