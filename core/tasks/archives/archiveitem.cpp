#include "core/tasks/archives/archiveitem.h"

#include "core/paths/coreutils.h"

#include <QDateTime>

namespace OB {

qint64 ArchiveItem::getTimestamp() const
{
    return CoreUtils::dateTimeToTimestamp(QDateTime::fromString(QString::fromLatin1(modified), Qt::ISODate));
}

}
