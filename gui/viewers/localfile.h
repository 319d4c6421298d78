#pragma once

#include <QFile>

namespace OB {

// A QFile whose name may hold bytes that are not UTF-8: it opens through
// the file-name codec, and for reading only regular files, so a view never
// waits on a FIFO or reads a device without end.
class LocalFile : public QFile
{
    Q_OBJECT

public:
    LocalFile() = default;
    explicit LocalFile(const QString& name) : QFile(name) {}

    // Read-only, or write-only (created, truncated); other modes are refused.
    bool open(OpenMode mode) override;

private:
    QString m_name;
};

}
