/*
 * Builds a folder tab from a push button that has no text of its own: a label laid out inside it
 * shows the name. The size hints therefore take their width from that layout and their height from
 * the push button.
 */
#include "gui/panel/tabbutton.h"

#include "core/paths/filenamecodec.h"
#include "core/paths/objectutils.h"
#include "gui/foundation/elidedlabel.h"
#include "gui/panel/pathbuttondraghandler.h"

#include <QHBoxLayout>

namespace OB {

TabButton::TabButton(const Path& folder, QWidget* parent)
    : LinePushButton(parent)
    , m_path(folder)
{
    ObjectUtils::setPathToObjectProperty(this, folder);
    // The size hint is the widest a tab gets, so tabs can shrink but do not stretch over a free
    // row.
    setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Fixed);
    setFocusPolicy(Qt::NoFocus);
    setProperty("noMinWidth", true);
    PathButtonDragHandler::registerButton(this);

    // The name is a label so that it elides; it lets clicks and drags through
    // to the button.
    m_label = new ElidedLabel(QStringLiteral("   %1   ").arg(FileNameCodec::displayText(folder.name())), nullptr);
    m_label->setAutomaticToolTip(false);
    m_label->setAttribute(Qt::WA_TransparentForMouseEvents);
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(m_label);
}

bool TabButton::eventFilter(QObject* watched, QEvent* event)
{
    // Adds nothing of its own; the base class decides.
    return LinePushButton::eventFilter(watched, event);
}

QSize TabButton::sizeHint() const
{
    return QSize(layout()->sizeHint().width(), LinePushButton::sizeHint().height());
}

QSize TabButton::minimumSizeHint() const
{
    return QSize(layout()->minimumSize().width(), LinePushButton::minimumSizeHint().height());
}

}
