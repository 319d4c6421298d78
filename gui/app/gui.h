#pragma once

namespace OB {

// Process-wide set-up of the GUI library.
class Gui
{
public:
    Gui() = delete;

    // Makes the GUI value types usable in queued signals between threads, each
    // under its short name. Start-up runs it once, next to the core's.
    static void registerMetaTypes();
};

}
