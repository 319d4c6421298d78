/*
 * Carries a window's size from one opening to the next through the settings. The watch functions
 * create the persistor, let restoreSize fill m_size from the settings or from screen fractions,
 * and then apply it. From then on the event filter copies each resize into m_size, and the
 * destructor writes that out. The settings hold device pixels while m_size is in logical ones, so
 * the ratio of the primary screen is applied both ways.
 */
#include "gui/foundation/windowsizepersistor.h"

#include "core/tasks/coreobjects.h"
#include "gui/foundation/preferences.h"

#include <QEvent>
#include <QGuiApplication>
#include <QScreen>
#include <QSettings>
#include <QWidget>

#include <cmath>

namespace OB {

namespace {

double primaryRatio()
{
    const QScreen* screen = QGuiApplication::primaryScreen();
    return screen ? screen->devicePixelRatio() : 1.0;
}

QString sizeKey(const QString& name)
{
    return name + QStringLiteral("/Size");
}

}

WindowSizePersistor::WindowSizePersistor(QWidget* window, const QString& name)
    : QObject(window)
    , m_name(name.isEmpty() ? QString::fromLatin1(window->metaObject()->className()) : name)
{
    window->installEventFilter(this);
}

WindowSizePersistor::~WindowSizePersistor()
{
    const double ratio = primaryRatio();
    // The tracked size is used, since the window is already being destroyed when it deletes this
    // child. At ratio 1.5 a size of 400 by 300 is stored as 600 by 450, which reads back as 300 by
    // 225 at ratio 2.
    const QSize device(int(std::lround(m_size.width() * ratio)), int(std::lround(m_size.height() * ratio)));
    CoreObjects::settings()->setValue(sizeKey(m_name), device);
}

QWidget* WindowSizePersistor::window() const
{
    return qobject_cast<QWidget*>(parent());
}

void WindowSizePersistor::restoreSize(double widthFactor, double heightFactor)
{
    const QSize stored = CoreObjects::settings()->value(sizeKey(m_name)).toSize();
    // One positive dimension is enough; the other is filled in below.
    m_stored = stored.width() > 0 || stored.height() > 0;
    if (m_stored) {
        const double ratio = primaryRatio();
        m_size = QSize(int(std::lround(stored.width() / ratio)), int(std::lround(stored.height() / ratio)));
    } else {
        m_size = Preferences::relativeScreenSize(widthFactor, heightFactor);
    }
    const QWidget* w = window();
    // A dimension still below 1 falls back to the window's present one.
    if (m_size.width() < 1)
        m_size.setWidth(w->width());
    if (m_size.height() < 1)
        m_size.setHeight(w->height());
}

void WindowSizePersistor::applySize()
{
    if (m_size.width() > 0 && m_size.height() > 0)
        window()->resize(m_size);
}

void WindowSizePersistor::applyWidth()
{
    if (m_size.width() > 0)
        window()->resize(m_size.width(), window()->height());
}

void WindowSizePersistor::applyHeight()
{
    if (m_size.height() > 0)
        window()->resize(window()->width(), m_size.height());
}

bool WindowSizePersistor::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::Resize && watched == parent()) {
        // The resize has already taken effect when its event arrives, so the window's own size is
        // current. Resizes made by the program count like the user's.
        const QWidget* w = window();
        if (m_captureHeight)
            m_size.setHeight(w->height());
        if (m_captureWidth)
            m_size.setWidth(w->width());
    }
    return QObject::eventFilter(watched, event);
}

WindowSizePersistor* WindowSizePersistor::watchSize(QWidget* window, double widthFactor, double heightFactor,
                                                    const QString& name)
{
    auto* persistor = new WindowSizePersistor(window, name);
    persistor->restoreSize(widthFactor, heightFactor);
    persistor->applySize();
    return persistor;
}

WindowSizePersistor* WindowSizePersistor::watchWidth(QWidget* window, double widthFactor, const QString& name)
{
    auto* persistor = new WindowSizePersistor(window, name);
    persistor->restoreSize(widthFactor, 0);
    // Switched off before the resize below, or the window's present height would replace the
    // stored one.
    persistor->setCaptureHeight(false);
    persistor->applyWidth();
    return persistor;
}

}
