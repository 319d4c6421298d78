#pragma once

#include "core/services/coreservices.h"
#include "core/services/preferencekeys.h"

#include <QMutex>
#include <QMutexLocker>
#include <QSettings>
#include <QString>
#include <QVariant>

#include <type_traits>

namespace OB {

// One single-valued user preference: its settings key, its default and its
// current value. T is the type the program uses, S the type written to the
// settings store (int for the program's enumerations).
//
// The store holds the key only while the value differs from the default, so
// that a changed default reaches every user who never touched the setting.
//
// Preferences are static objects: construction never touches the store; it
// declares the key and its type (PreferenceKeys). They
// are loaded and changed on the GUI thread; task and worker threads may read
// them at the same time, so the value is guarded by a mutex and handed out as
// a copy.
template <class T, class S = T>
class PreferencesValue
{
public:
    PreferencesValue(const QString& key, const T& defaultValue)
        : m_key(key)
        , m_defaultValue(defaultValue)
        , m_value(defaultValue)
    {
        PreferenceKeys::declare(key, &PreferenceKeys::holds<S>);
    }

    PreferencesValue(const PreferencesValue&) = delete;
    PreferencesValue& operator=(const PreferencesValue&) = delete;

    const QString& key() const { return m_key; }

    T defaultValue() const
    {
        QMutexLocker lock(&m_mutex);
        return m_defaultValue;
    }

    // For a default that depends on the system (found when the program
    // starts): the value becomes the new default too. Nothing is written.
    void setDefaultValue(const T& v)
    {
        QMutexLocker lock(&m_mutex);
        m_defaultValue = v;
        m_value = v;
    }

    T value() const
    {
        QMutexLocker lock(&m_mutex);
        return m_value;
    }

    // The value when it lies in [first, last], else the default. The store is
    // outside input: an enumeration is loaded as stored, so its users check
    // the range before they rely on it.
    T valueInRange(const T& first, const T& last) const
    {
        const T v = value();
        return (v < first || last < v) ? defaultValue() : v;
    }

    // Reads the value from the store; a stored value that cannot be converted
    // to S by type is removed and the default kept.
    void load()
    {
        QSettings* settings = CoreServices::settings();
        setStoredValue(defaultValue());
        const QVariant stored = settings->value(m_key);
        if (!stored.isValid()) {
            settings->remove(m_key);  // absent, or stored as an invalid value
            return;
        }
        if (isNullValue(stored))
            return;  // keep the default and leave the key alone
        if (stored.template canConvert<S>()) {
            setStoredValue(fromStore(stored.template value<S>()));
            return;
        }
        if constexpr (std::is_enum_v<T> && !std::is_same_v<T, S>) {
            if (stored.template canConvert<T>()) {
                setStoredValue(stored.template value<T>());
                return;
            }
        }
        settings->remove(m_key);
    }

    // Writes the value, or removes the key when the value is the default.
    void save() const
    {
        QSettings* settings = CoreServices::settings();
        const T v = value();
        if (equal(v, defaultValue()))
            settings->remove(m_key);
        else
            settings->setValue(m_key, QVariant::fromValue(toStore(v)));
    }

    // Changes the value and writes it at once; the same value writes nothing.
    void setValue(const T& v)
    {
        {
            QMutexLocker lock(&m_mutex);
            if (equal(v, m_value))
                return;
            m_value = v;
        }
        save();
    }

private:
    // NaN differs from everything, itself included, so it is always written.
    static bool equal(const T& a, const T& b) { return a == b; }

    static S toStore(const T& v) { return static_cast<S>(v); }
    static T fromStore(const S& s) { return static_cast<T>(s); }

    // A variant's own null test does not see a null text.
    static bool isNullValue(const QVariant& v)
    {
        if (v.typeId() == QMetaType::QString)
            return v.toString().isNull();
        return v.isNull();
    }

    void setStoredValue(const T& v)
    {
        QMutexLocker lock(&m_mutex);
        m_value = v;
    }

    const QString m_key;
    T m_defaultValue;
    T m_value;
    mutable QMutex m_mutex;
};

}
