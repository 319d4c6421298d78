#pragma once

#include "core/tasks/progressincrementer.h"

namespace OB {

// Makes one progress step when it goes out of scope, so that a recursive
// call counts its step on every way out.
class ScopedProgressIncrementer
{
public:
    explicit ScopedProgressIncrementer(ProgressIncrementer& incrementer)
        : m_incrementer(incrementer)
    {
    }
    ~ScopedProgressIncrementer() { m_incrementer.incrementProgress(); }

    ScopedProgressIncrementer(const ScopedProgressIncrementer&) = delete;
    ScopedProgressIncrementer& operator=(const ScopedProgressIncrementer&) = delete;

private:
    ProgressIncrementer& m_incrementer;
};

}
