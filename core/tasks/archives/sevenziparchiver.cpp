#include "core/tasks/archives/sevenziparchiver.h"

namespace OB {

ArchiverCallback::~ArchiverCallback() = default;

bool ArchiverCallback::isAborted() const
{
    return false;
}

void ArchiverCallback::setProgress(int)
{
}

QByteArray ArchiverCallback::getPassword(const Path&)
{
    return QByteArray();
}

}
