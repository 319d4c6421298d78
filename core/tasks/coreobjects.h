#pragma once

#include "core/services/coreservices.h"

namespace OB {

class ArchiveManager;

// The core services of the process: created once at start-up before every
// GUI service, reached through the static accessors, deleted last. The set
// adds the archive manager to the services of the layer below, and gives the
// bookmarks the path parser, which resolves archive paths.
class CoreObjects : public Singleton<CoreObjects>, public CoreServices
{
public:
    explicit CoreObjects(QObject* parent);
    ~CoreObjects() override;

    // Valid only while the one instance exists.
    static ArchiveManager* archiveManager();

    using Singleton<CoreObjects>::instance;

private:
    std::unique_ptr<ArchiveManager> m_archiveManager;
};

}
