#pragma once

#include "core/paths/path.h"

class QObject;

namespace OB {

// What the program keeps on its objects.
class ObjectUtils
{
public:
    ObjectUtils() = delete;

    // Of the object and of all its descendants.
    static void blockAllSignals(QObject* object, bool block);
    // A path carried by an object (a button, an action) in its "path" property.
    static void setPathToObjectProperty(QObject* object, const Path& path);
    static Path dirPathFromObjectProperty(const QObject* object);
};

}
