/*
 * Gives dialogs their vertical layout, help filter and button boxes, and can tie the height to the
 * content. In that mode each layout request makes event() compute the height afresh and fix it,
 * leaving the width free.
 */
#include "gui/foundation/dialog.h"

#include "gui/foundation/box.h"
#include "gui/foundation/helpmanager.h"
#include "gui/foundation/pushbutton.h"
#include "gui/foundation/spacing.h"
#include "gui/foundation/widthequalizer.h"

#include <QDialogButtonBox>
#include <QEvent>
#include <QVBoxLayout>

namespace OB {

namespace {

constexpr int largestHeight = 16777215;

}

Dialog::Dialog(const QString& helpContext, QWidget* parent)
    : QDialog(parent)
{
    auto* layout = new QVBoxLayout(this);
    Box(layout, Spacing::large(), Spacing::large());
    HelpManager::installContextHelpEventFilter(this, helpContext);
}

Dialog::Dialog(QWidget* parent)
    : Dialog(QString(), parent)
{
}

void Dialog::setHeightFixed(bool fixed)
{
    // Switching on only sets the flag, and the height is fixed at the next layout request.
    // Switching off lifts the limits at once.
    m_heightFixed = fixed;
    if (!fixed) {
        setMinimumHeight(0);
        setMaximumHeight(largestHeight);
    }
}

bool Dialog::event(QEvent* event)
{
    if (event->type() == QEvent::LayoutRequest && m_heightFixed) {
        setMinimumHeight(0);
        setMaximumHeight(largestHeight);
        // Content that wraps gets taller as the dialog gets narrower, so the current width is
        // asked first. -1 means that the height does not depend on the width, and the size hint
        // decides.
        int height = heightForWidth(width());
        if (height == -1)
            height = sizeHint().height();
        setFixedHeight(height);
    }
    return QDialog::event(event);
}

QDialogButtonBox* Dialog::createButtonBox()
{
    auto* box = new QDialogButtonBox(this);
    connect(box, &QDialogButtonBox::accepted, this, &Dialog::accept);
    connect(box, &QDialogButtonBox::rejected, this, &Dialog::reject);
    return box;
}

QDialogButtonBox* Dialog::createButtonBox(PushButton* ok, PushButton* cancel)
{
    auto* equalizer = new WidthEqualizer(this);
    for (PushButton* button : {ok, cancel}) {
        if (button)
            button->setWidthEqualizer(equalizer);
    }
    QDialogButtonBox* box = createButtonBox();
    // The box takes ownership of the buttons added to it, and their roles lead to accept() and
    // reject().
    if (ok)
        box->addButton(ok, QDialogButtonBox::AcceptRole);
    if (cancel)
        box->addButton(cancel, QDialogButtonBox::RejectRole);
    return box;
}

QBoxLayout* Dialog::layout() const
{
    // The cast relies on the QVBoxLayout set in the constructor; a dialog must not replace it with
    // a layout that is not a QBoxLayout.
    return static_cast<QBoxLayout*>(QDialog::layout());
}

void Dialog::setDialogTitle(const QString& title)
{
    setWindowTitle(title);
}

}
