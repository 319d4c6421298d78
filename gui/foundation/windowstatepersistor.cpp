/*
 * Saves a window's geometry in the settings whenever it is hidden or closed, and restores it when
 * watching starts. The persistor is a child of the window and filters its events, so it works for
 * as long as the window lives.
 */
#include "gui/foundation/windowstatepersistor.h"

#include "core/tasks/coreobjects.h"
#include "gui/foundation/preferences.h"

#include <QEvent>
#include <QSettings>
#include <QWidget>

namespace OB {

namespace {

QString geometryKey(const QString& name)
{
    return name + QStringLiteral("/Geometry");
}

}

WindowStatePersistor::WindowStatePersistor(QWidget* window, const QString& name)
    : QObject(window)
    , m_name(name.isEmpty() ? QString::fromLatin1(window->metaObject()->className()) : name)
{
    window->installEventFilter(this);
}

QWidget* WindowStatePersistor::window() const
{
    return qobject_cast<QWidget*>(parent());
}

void WindowStatePersistor::restore(double widthFactor, double heightFactor)
{
    QWidget* w = window();
    const QByteArray geometry = CoreObjects::settings()->value(geometryKey(m_name)).toByteArray();
    // An empty or unusable value makes restoreGeometry fail, as on the first opening, and the
    // fractions of the screen decide the size.
    if (!w->restoreGeometry(geometry))
        w->resize(Preferences::relativeScreenSize(widthFactor, heightFactor));
}

bool WindowStatePersistor::eventFilter(QObject* watched, QEvent* event)
{
    // Both events are needed: a window may be hidden without being closed. Later saves overwrite
    // earlier ones under the same key.
    if (watched == parent() && (event->type() == QEvent::Hide || event->type() == QEvent::Close))
        CoreObjects::settings()->setValue(geometryKey(m_name), window()->saveGeometry());
    return QObject::eventFilter(watched, event);
}

WindowStatePersistor* WindowStatePersistor::watchGeometry(QWidget* window, double widthFactor,
                                                          double heightFactor, const QString& name)
{
    auto* persistor = new WindowStatePersistor(window, name);
    persistor->restore(widthFactor, heightFactor);
    return persistor;
}

}
