#pragma once

#include <QObject>

#include <utility>

namespace QtUt {

// QObject::connect for connections the program relies on: a connection that
// was not made (null object, wrong signal) is a programming error, so it
// asserts in debug builds and is reported in all others instead of silently
// leaving a receiver deaf.
template <class... Args>
QMetaObject::Connection connect(Args&&... args)
{
    QMetaObject::Connection connection = QObject::connect(std::forward<Args>(args)...);
    if (!connection) {
        qCritical("QtUt::connect: the connection was not made");
        Q_ASSERT_X(false, "QtUt::connect", "the connection was not made");
    }
    return connection;
}

}
