#pragma once

#include <Qt>

// Shows an application-wide cursor, such as the busy cursor, while it lives.
// Override cursors form a stack in the toolkit: each guard pushes at most one
// and pops only the one it pushed, so guards nest. GUI thread only.
class ScopedCursorOverride
{
public:
    explicit ScopedCursorOverride(Qt::CursorShape shape);
    virtual ~ScopedCursorOverride();

    ScopedCursorOverride(const ScopedCursorOverride&) = delete;
    ScopedCursorOverride& operator=(const ScopedCursorOverride&) = delete;

    // Nothing when this guard already shows a cursor.
    void set(Qt::CursorShape shape);
    // Nothing when this guard shows none.
    void reset();

private:
    bool m_set = false;
};
