/*
 * Renders a named icon in a normal and a disabled form for the button's pixel ratio and sets it on
 * the button. This happens once at construction and again whenever the event filter sees the
 * button's palette or font change.
 */
#include "gui/foundation/buttoniconupdater.h"

#include "gui/foundation/iconprovider.h"
#include "gui/foundation/preferences.h"

#include <QAbstractButton>
#include <QEvent>

#include <cmath>

namespace OB {

ButtonIconUpdater::ButtonIconUpdater(QAbstractButton* button, const QString& iconName, double scale)
    : QObject(button)
    , m_button(button)
    , m_iconName(iconName)
    , m_scale(scale)
{
    updateIcon();
    button->installEventFilter(this);
}

ButtonIconUpdater::ButtonIconUpdater(QAbstractButton* button)
    : ButtonIconUpdater(button, QString(), 1.0)
{
}

void ButtonIconUpdater::updateIcon()
{
    // Without a name the button keeps whatever icon it has.
    if (m_iconName.isEmpty())
        return;
    const int side = int(Preferences::actionIconSize() * m_scale);
    const double ratio = m_button->devicePixelRatioF();
    // The provider is asked for device pixels: a side of 16 at a ratio of 2 requests 32.
    const QIcon source = IconProvider::getActionIcon(m_iconName, int(side * ratio));
    const QList<QSize> sizes = source.availableSizes(QIcon::Normal, QIcon::Off);
    QIcon icon;
    if (!sizes.isEmpty()) {
        // Back to logical pixels, because pixmap() applies the ratio itself: 32 / 2 gives 16
        // again.
        const QSize logical(int(std::lround(sizes.first().width() / ratio)),
                            int(std::lround(sizes.first().height() / ratio)));
        icon.addPixmap(source.pixmap(logical, ratio, QIcon::Normal), QIcon::Normal);
        icon.addPixmap(source.pixmap(logical, ratio, QIcon::Disabled), QIcon::Disabled);
    }
    m_button->setIcon(icon);
    m_button->setIconSize(QSize(side, side));
}

bool ButtonIconUpdater::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_button && (event->type() == QEvent::PaletteChange || event->type() == QEvent::FontChange))
        updateIcon();
    // The event is passed on, so the button still reacts to the change itself.
    return QObject::eventFilter(watched, event);
}

}
