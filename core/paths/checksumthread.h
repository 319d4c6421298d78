#pragma once

#include "core/paths/path.h"

#include <QThread>

namespace OB {

// Computes one checksum of a file on its own thread and signals it as
// lower-case hexadecimal text. The signal carries an empty text when the file
// cannot be opened or read to its end (or is no regular file); an interrupted
// thread signals nothing. Destroying the object interrupts the computation and
// waits for the current block.
class ChecksumThread : public QThread
{
    Q_OBJECT

public:
    enum Type { Md5 = 0, Sha1 = 1, Sha256 = 2 };

    ChecksumThread(int type, const Path& file, QObject* parent = nullptr);
    ~ChecksumThread() override;

signals:
    void calculated(int type, const QString& checksum);

protected:
    void run() override;

private:
    int m_type;
    Path m_file;
};

}
