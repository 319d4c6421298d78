#pragma once

#include <QFile>

namespace OB {

// A file object that removes its file when destroyed.
class TemporaryFile : public QFile
{
public:
    explicit TemporaryFile(const QString& fileName);
    ~TemporaryFile() override;
};

}
