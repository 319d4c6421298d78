/*
 * Switches signals for a whole tree of QObjects and stores a Path as a property value.
 */
#include "core/paths/objectutils.h"

#include <QObject>
#include <QVariant>

namespace OB {

void ObjectUtils::blockAllSignals(QObject* object, bool block)
{
    object->blockSignals(block);
    // Children added later are not covered, and unblocking also clears blocks that were set on a
    // descendant separately.
    const QList<QObject*> descendants = object->findChildren<QObject*>();
    for (QObject* child : descendants)
        child->blockSignals(block);
}

void ObjectUtils::setPathToObjectProperty(QObject* object, const Path& path)
{
    object->setProperty("path", QVariant::fromValue(path));
}

Path ObjectUtils::dirPathFromObjectProperty(const QObject* object)
{
    const QVariant value = object->property("path");
    if (value.metaType() == QMetaType::fromType<Path>())
        return value.value<Path>();
    // convert() changes the variant in place, hence the copy.
    QVariant converted = value;
    if (converted.isValid() && converted.convert(QMetaType::fromType<Path>()))
        return converted.value<Path>();
    return Path();
}

}
