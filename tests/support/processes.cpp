#include "processes.h"

#include <QByteArray>
#include <QFile>
#include <QString>

namespace OB::Test {

bool processEnded(qint64 pid)
{
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!stat.open(QIODevice::ReadOnly))
        return true;
    // "pid (name) state ..."; the name may hold blanks and brackets.
    const QByteArray line = stat.readAll();
    const qsizetype after = line.lastIndexOf(')');
    return after < 0 || line.mid(after + 2, 1) == "Z";
}

}
