#pragma once

#include "core/paths/path.h"

#include <QByteArray>

namespace OB {

// What the archiver driver asks of whoever started a run: whether to stop,
// where progress stands and the password of an archive. Called on the
// driver's thread; an implementation that needs the user arranges the round
// trip to the GUI thread itself. The base never aborts, ignores progress and
// has no password.
class ArchiverCallback
{
public:
    virtual ~ArchiverCallback();

    virtual bool isAborted() const;
    // 0 to 100.
    virtual void setProgress(int percent);
    // Masked with the process-wide password masking; empty when there is none.
    virtual QByteArray getPassword(const Path& archive);
};

}
