/*
 * Builds the question shown before items go to the trash or are deleted for good: icon, question
 * text, details of the items, and the OK and Cancel buttons. Both constructors turn their argument
 * into an ItemInfoWidget and hand it to build(), which picks title, icon and wording from the
 * trash flag and the item count. The dialog keeps no state of its own, so the caller learns the
 * answer from the dialog result alone.
 */
#include "gui/operations/deleteitemsdialog.h"

#include "core/paths/texts.h"
#include "gui/foundation/actionbutton.h"
#include "gui/foundation/iconlabel.h"
#include "gui/foundation/pushbutton.h"
#include "gui/foundation/spacing.h"
#include "gui/foundation/widgetutils.h"
#include "gui/foundation/windowsizepersistor.h"
#include "gui/operations/operations.h"
#include "gui/tasks/iteminfowidget.h"

#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace OB {

namespace {

QString helpContext(bool toTrash)
{
    return toTrash ? QStringLiteral("move_to_trash") : QStringLiteral("delete");
}

// Shared by both constructors, so that one item looks the same whether it came as an info or as a
// list of paths.
ItemInfoWidget* singleItemInfo(const PathInfo& item, QWidget* parent)
{
    return new ItemInfoWidget(item, true, false, true, parent);
}

}

DeleteItemsDialog::DeleteItemsDialog(bool toTrash, const PathInfo& item, QWidget* parent)
    : BaseDialog(helpContext(toTrash), parent)
{
    build(toTrash, 1, singleItemInfo(item, this));
}

DeleteItemsDialog::DeleteItemsDialog(bool toTrash, const Paths& paths, QWidget* parent)
    : BaseDialog(helpContext(toTrash), parent)
{
    PathInfos infos;
    // A path whose info comes back null is left out of the details but still counts in the
    // wording.
    for (const Path& path : paths) {
        const PathInfo info = Operations::getPathInfo(path, this);
        if (!info.path.isNull())
            infos.append(info);
    }
    // The count is that of the requested paths. With three paths of which two yield no info, the
    // question speaks of 3 items while the widget shows the one left, in its single-item form.
    build(toTrash, paths.size(),
          infos.size() == 1 ? singleItemInfo(infos.first(), this) : new ItemInfoWidget(infos, this));
}

void DeleteItemsDialog::build(bool toTrash, qsizetype count, ItemInfoWidget* info)
{
    using Id = Texts::Id;
    const bool several = count > 1;
    setWindowTitle(Texts::get(toTrash ? (several ? Id::MoveItemsToTrash : Id::MoveItemToTrash)
                                      : (several ? Id::DeleteItems : Id::DeleteItem)));
    const QString items = tr("%n item(s)", "4th declination", int(count));

    auto* icon = new IconLabel(this);
    icon->setIcon(toTrash ? QStyle::SP_MessageBoxQuestion : QStyle::SP_MessageBoxWarning, 3.0);
    icon->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);

    auto* question = new QLabel(toTrash ? tr("Move %1 to Trash?").arg(items) : tr("Permanently delete %1?").arg(items),
                                this);
    question->setTextFormat(Qt::PlainText);

    auto* left = new QVBoxLayout();
    left->addWidget(icon);
    left->addStretch();
    auto* right = new QVBoxLayout();
    right->addWidget(question);
    right->addWidget(info);
    if (Spacing::large() > 0)
        right->addSpacing(Spacing::large());
    right->addStretch();
    auto* columns = new QHBoxLayout();
    columns->addLayout(left);
    columns->addLayout(right);
    layout()->addLayout(columns);
    layout()->addStretch();

    auto* buttons = new QHBoxLayout();
    buttons->setContentsMargins(0, 0, 0, 0);
    if (ActionButton* help = WidgetUtils::createHelpActionButton(this))
        buttons->addWidget(help);
    auto* ok = new PushButton(Texts::get(Id::Ok), this);
    buttons->addWidget(createButtonBox(ok, new PushButton(Texts::get(Id::Cancel), this)));
    layout()->addLayout(buttons);
    // Enter confirms, for a permanent deletion too.
    ok->setDefault(true);

    WindowSizePersistor::watchWidth(this, 0.25);
}

}
