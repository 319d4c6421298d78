#include "core/paths/temporaryfile.h"

namespace OB {

TemporaryFile::TemporaryFile(const QString& fileName)
    : QFile(fileName)
{
}

TemporaryFile::~TemporaryFile()
{
    // Closes first; a file that is already gone is no error worth reporting.
    remove();
}

}
