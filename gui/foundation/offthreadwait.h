#pragma once

#include <functional>

namespace OB {

// Runs a step that waits on the disk or the archiver on a thread of its own
// while the GUI thread goes on: it paints, runs its timers and queued calls
// (an archive's password question among them) and keeps the user's input for
// after the step. For steps the program takes in order, whose result the next
// one needs. The work must not touch widgets. Called off the GUI thread, the
// work runs at once where it is.
class OffThreadWait
{
public:
    OffThreadWait() = delete;

    static void run(const std::function<void()>& work);

    template <class Result>
    static Result result(const std::function<Result()>& work)
    {
        Result value{};
        run([&] { value = work(); });
        return value;
    }
};

}
