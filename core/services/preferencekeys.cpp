#include "core/services/preferencekeys.h"

#include <QHash>
#include <QMutex>
#include <QMutexLocker>

#include <algorithm>
#include <cmath>

namespace OB {

namespace {

struct Registry
{
    QMutex mutex;
    QHash<QString, PreferenceKeys::Check> checks;
};

// Made on first use: preference values declare themselves while static
// objects are being constructed.
Registry& registry()
{
    static Registry instance;
    return instance;
}

bool isNumber(const QVariant& value)
{
    switch (value.typeId()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Double:
        return true;
    default:
        return false;
    }
}

}

void PreferenceKeys::declare(const QString& key, Check check)
{
    Registry& r = registry();
    QMutexLocker locker(&r.mutex);
    r.checks.insert(key, check);
}

bool PreferenceKeys::accepts(const QString& key, const QVariant& value)
{
    Check check = nullptr;
    {
        Registry& r = registry();
        QMutexLocker locker(&r.mutex);
        check = r.checks.value(key);
    }
    return check && check(value);
}

bool PreferenceKeys::holdsTexts(const QVariant& value)
{
    if (value.typeId() == QMetaType::QString || value.typeId() == QMetaType::QStringList)
        return true;
    if (value.typeId() != QMetaType::QVariantList)
        return false;
    const QVariantList items = value.toList();
    return std::all_of(items.cbegin(), items.cend(),
                       [](const QVariant& item) { return item.typeId() == QMetaType::QString; });
}

bool PreferenceKeys::holdsBool(const QVariant& value)
{
    if (value.typeId() == QMetaType::Bool)
        return true;
    if (value.typeId() != QMetaType::QString)
        return false;
    const QString text = value.toString();
    return text == QLatin1String("true") || text == QLatin1String("false");
}

bool PreferenceKeys::holdsInteger(const QVariant& value)
{
    if (isNumber(value)) {
        const double number = value.toDouble();
        return std::isfinite(number) && number == std::trunc(number);
    }
    bool ok = false;
    if (value.typeId() == QMetaType::QString)
        value.toString().toLongLong(&ok);
    return ok;
}

bool PreferenceKeys::holdsNumber(const QVariant& value)
{
    if (isNumber(value))
        return std::isfinite(value.toDouble());
    bool ok = false;
    if (value.typeId() == QMetaType::QString)
        ok = std::isfinite(value.toString().toDouble(&ok)) && ok;
    return ok;
}

bool PreferenceKeys::converts(const QVariant& value, QMetaType type)
{
    QVariant copy = value;
    return copy.convert(type);
}

}
