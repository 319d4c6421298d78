#pragma once

#include <QtGlobal>

#include <functional>

namespace OB {

// The bytes that pictures decoded for previews on worker threads hold
// together. A decode takes its share before it reads and gives it back when
// done, so that a folder of large pictures never holds more than the whole at
// once, however many threads load. A share larger than the whole is taken as
// the whole: it waits until nothing else is held.
class DecodeBudget
{
public:
    DecodeBudget() = delete;

    static constexpr qint64 total = qint64(512) * 1024 * 1024;

    // The bytes held now.
    static qint64 inUse();

    // Taken at construction, waiting as long as needed, unless `stopped`
    // (asked now and then while waiting) says to give up; given back by the
    // destructor.
    class Share
    {
    public:
        Share(qint64 bytes, const std::function<bool()>& stopped);
        ~Share();
        Share(const Share&) = delete;
        Share& operator=(const Share&) = delete;

        // False when it gave up.
        bool isHeld() const { return m_bytes > 0; }

    private:
        qint64 m_bytes = 0;
    };
};

}
