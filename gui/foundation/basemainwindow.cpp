/*
 * Sets up a top-level window with context help and a central widget whose vertical box has equal
 * margins and spacing.
 */
#include "gui/foundation/basemainwindow.h"

#include "gui/foundation/helpmanager.h"
#include "gui/foundation/spacing.h"

#include <QVBoxLayout>

namespace OB {

BaseMainWindow::BaseMainWindow(const QString& helpContext)
    : QMainWindow(nullptr)
{
    setWindowFlag(Qt::Window);
    HelpManager::installContextHelpEventFilter(this, helpContext);

    auto* central = new QWidget(this);
    auto* box = new QVBoxLayout(central);
    box->setContentsMargins(Spacing::normal(), Spacing::normal(), Spacing::normal(), Spacing::normal());
    box->setSpacing(Spacing::normal());
    setCentralWidget(central);
}

QVBoxLayout* BaseMainWindow::layout() const
{
    // QMainWindow has an internal layout of its own, so the content box is looked up on the
    // central widget.
    const QWidget* central = centralWidget();
    return central ? qobject_cast<QVBoxLayout*>(central->layout()) : nullptr;
}

}
