#pragma once

#include "core/paths/path.h"

#include <QObject>

namespace OB {

// Watches files extracted from archives for editing and offers to write a
// changed one back into its archive.
class ArchiveUpdater : public QObject
{
    Q_OBJECT

public:
    explicit ArchiveUpdater(QObject* parent);

    void registerFile(const Path& archivedPath, const Path& temporaryFile);
};

}
