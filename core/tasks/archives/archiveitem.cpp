/*
 * Parses the date text as ISO and leaves the conversion to TimeUtils.
 */
#include "core/tasks/archives/archiveitem.h"

#include "core/paths/timeutils.h"

#include <QDateTime>

namespace OB {

qint64 ArchiveItem::getTimestamp() const
{
    return TimeUtils::dateTimeToTimestamp(QDateTime::fromString(QString::fromLatin1(modified), Qt::ISODate));
}

}
