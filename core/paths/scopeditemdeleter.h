#pragma once

#include "core/paths/path.h"

namespace OB {

// Deletes a file, link or folder (with all its content) when it goes out of
// scope. A null path deletes nothing; a failure is only logged.
class ScopedItemDeleter
{
public:
    explicit ScopedItemDeleter(const Path& path = Path());
    ~ScopedItemDeleter();
    ScopedItemDeleter(const ScopedItemDeleter&) = delete;
    ScopedItemDeleter& operator=(const ScopedItemDeleter&) = delete;

    // The item to delete becomes this one; the previous one is kept.
    void setPath(const Path& path) { m_path = path; }
    const Path& path() const { return m_path; }

private:
    Path m_path;
};

}
