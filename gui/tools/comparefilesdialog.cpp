/*
 * Shows the two sides of one comparison entry and carries out a single action on them. A click
 * leads to synchronizeCurrentItem, which hands the entries concerned to a new controller. Its
 * reports replace the stored entries in onProgressReported and are passed on, and when it has
 * finished, the sides the action touched are built anew from m_entry. The action stored in m_entry
 * links these steps: it is set before the start, read at the end and then reset.
 */
#include "gui/tools/comparefilesdialog.h"

#include "core/paths/texts.h"
#include "core/services/translator.h"
#include "cpputils/qtut.h"
#include "gui/foundation/actionbutton.h"
#include "gui/foundation/multilinelabel.h"
#include "gui/foundation/progressdialog.h"
#include "gui/foundation/pushbutton.h"
#include "gui/foundation/spacing.h"
#include "gui/foundation/widgetutils.h"
#include "gui/foundation/widthequalizer.h"
#include "gui/tasks/iteminfowidget.h"
#include "gui/tools/equalhboxlayout.h"
#include "gui/tools/synchronizefolderscommon.h"
#include "gui/tools/synchronizefolderscontroller.h"

#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QVBoxLayout>

namespace OB {

CompareFilesDialog::CompareFilesDialog(const PathInfo& leftBase, const PathInfo& rightBase,
                                       const SynchronizeFoldersEntry& entry, QWidget* parent,
                                       const QList<SynchronizeFoldersEntry>& comparison)
    : BaseDialog(QStringLiteral("compare_files_dialog"), parent)
    , m_leftBaseInfo(leftBase)
    , m_rightBaseInfo(rightBase)
    , m_entry(entry)
    , m_comparison(comparison)
{
    Translator::install(this, [this] { setDialogTitle(tr("Compare files")); });

    // Shared by the buttons of both sides, and made before the sides are filled because
    // initContainer hands it to each button.
    m_widthEqualizer = new WidthEqualizer(this);
    m_leftContainer = new QWidget(this);
    m_rightContainer = new QWidget(this);
    m_leftContainer->setObjectName(QStringLiteral("leftSide"));
    m_rightContainer->setObjectName(QStringLiteral("rightSide"));
    auto* sides = new EqualHBoxLayout;
    sides->addWidget(m_leftContainer);
    sides->addWidget(m_rightContainer);
    layout()->addLayout(sides);

    initLeftContainer();
    initRightContainer();

    auto* buttonBox = createButtonBox();
    auto* closeButton = new PushButton(buttonBox);
    closeButton->setAutoDefault(false);
    Translator::install(closeButton, [closeButton] { closeButton->setText(Texts::get(Texts::Id::Close)); });
    buttonBox->addButton(closeButton, QDialogButtonBox::AcceptRole);

    auto* bottomRow = new QHBoxLayout;
    bottomRow->setContentsMargins(0, 0, 0, 0);
    // There may be no help button; the row then holds the button box alone.
    if (ActionButton* help = WidgetUtils::createHelpActionButton(this))
        bottomRow->addWidget(help);
    bottomRow->addWidget(buttonBox);
    layout()->addLayout(bottomRow);

    closeButton->setFocus();
}

void CompareFilesDialog::initLeftContainer()
{
    initContainer(m_leftContainer, m_entry.left, true);
}

void CompareFilesDialog::initRightContainer()
{
    initContainer(m_rightContainer, m_entry.right, false);
}

// Runs for each side at construction and again after an action that changed it. A widget accepts a
// new layout only when it has none, so the container must be cleared before a second run.
void CompareFilesDialog::initContainer(QWidget* container, const PathInfo& info, bool left)
{
    auto* box = new QVBoxLayout(container);
    // A side that could not be read there has nothing known to show, and
    // nothing is done with either side.
    const bool notRead = m_entry.state == CompareFilterFlag::NotRead;
    // A null path marks a side without an item; it gets a centred note and no buttons.
    if (info.path.isNull()) {
        auto* note = new MultilineLabel(container);
        note->setWordWrap(true);
        note->setAlignment(Qt::AlignCenter);
        // The callback captures its values, not references, because it can be called after this
        // method has returned.
        Translator::install(note, [note, left, notRead] {
            if (notRead)
                note->setText(left ? tr("The left folder could not be read here.")
                                   : tr("The right folder could not be read here."));
            else
                note->setText(left ? tr("No file in the left folder.") : tr("No file in the right folder."));
        });
        box->addWidget(note);
        return;
    }
    box->setContentsMargins(0, 0, 0, 0);
    box->setSpacing(Spacing::large());
    box->addWidget(new ItemInfoWidget(info, false, false, false, container));
    // The item that is known is still shown, but without buttons.
    if (notRead)
        return;

    struct Button
    {
        Texts::Id text;
        SynchronizeAction action;
    };
    // The buttons of a side act on the item of that side: the left one can be copied or moved to
    // the right or deleted on the left, and the right one mirrors this.
    const QList<Button> buttons =
        left ? QList<Button>{{Texts::Id::CopyToRight, SynchronizeAction::CopyToRight},
                             {Texts::Id::MoveToRight, SynchronizeAction::MoveToRight},
                             {Texts::Id::Delete, SynchronizeAction::DeleteLeft}}
             : QList<Button>{{Texts::Id::CopyToLeft, SynchronizeAction::CopyToLeft},
                             {Texts::Id::MoveToLeft, SynchronizeAction::MoveToLeft},
                             {Texts::Id::Delete, SynchronizeAction::DeleteRight}};
    auto* row = new QHBoxLayout;
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(Spacing::normal());
    row->addStretch(1);
    for (const Button& button : buttons) {
        auto* pushButton = new PushButton(container);
        pushButton->setWidthEqualizer(m_widthEqualizer);
        // Text and action are copied out of the loop variable, since the lambdas outlive both it
        // and the list.
        const Texts::Id text = button.text;
        Translator::install(pushButton, [pushButton, text] { pushButton->setText(Texts::get(text)); });
        const SynchronizeAction action = button.action;
        QtUt::connect(pushButton, &QPushButton::clicked, this, [this, action] { synchronizeCurrentItem(action); });
        row->addWidget(pushButton);
    }
    row->addStretch(1);
    box->addLayout(row);
}

void CompareFilesDialog::synchronizeCurrentItem(SynchronizeAction action)
{
    // Kept in the entry, because onSynchronizeFinished finds out from there which sides to
    // rebuild.
    m_entry.action = action;
    // Each action gets a controller of its own, which deletes itself once finished; the dialog as
    // its parent covers the case that the dialog goes first.
    auto* controller = new SynchronizeFoldersController(this);
    QtUt::connect(controller, &SynchronizeFoldersController::progressReported, this,
                  &CompareFilesDialog::onProgressReported);
    QtUt::connect(controller, &SynchronizeFoldersController::finished, this,
                  &CompareFilesDialog::onSynchronizeFinished);
    QtUt::connect(controller, &SynchronizeFoldersController::finished, controller, &QObject::deleteLater);
    // Started after the connections are made, so that no report and no end is missed. The
    // comparison goes along because an action on a folder can concern further entries.
    controller->start(m_leftBaseInfo, m_rightBaseInfo,
                      SynchronizeFoldersCommon::entriesForAction(m_entry, action, m_comparison));
}

void CompareFilesDialog::onProgressReported(const QList<OB::SynchronizeFoldersEntry>& entries)
{
    if (entries.isEmpty())
        return;
    // A move across drives is a copy and a delete, reported as the two
    // successive states of one entry; the last is the state on disk.
    for (const SynchronizeFoldersEntry& reported : entries) {
        // Entries are matched by index, not by path. m_entry is replaced whole, its action
        // included, so onSynchronizeFinished works with the action that the last matching report
        // carried.
        if (reported.index == m_entry.index)
            m_entry = reported;
        // The list is kept current too, so that a second action in the same dialog picks its
        // entries from the new states and not from those at opening.
        for (SynchronizeFoldersEntry& known : m_comparison) {
            if (known.index == reported.index)
                known = reported;
        }
    }
    // Passed on after the own state is updated, so a receiver that asks for currentEntry() gets
    // the new one.
    emit progressReported(entries);
}

void CompareFilesDialog::onSynchronizeFinished()
{
    // MoveToRight rebuilds both sides, CopyToRight only the right and DeleteLeft only the left;
    // with None neither is touched.
    const SynchronizeAction action = m_entry.action;
    // A move changes both sides; a copy or a deletion the side it wrote to.
    const bool leftChanged = action == SynchronizeAction::CopyToLeft || action == SynchronizeAction::DeleteLeft
        || action == SynchronizeAction::MoveToLeft || action == SynchronizeAction::MoveToRight;
    const bool rightChanged = action == SynchronizeAction::CopyToRight || action == SynchronizeAction::DeleteRight
        || action == SynchronizeAction::MoveToLeft || action == SynchronizeAction::MoveToRight;
    if (leftChanged) {
        // Cleared first, then built from the updated m_entry: a side whose path has become null
        // comes back as the note, without buttons.
        WidgetUtils::clearLayout(m_leftContainer);
        initLeftContainer();
    }
    if (rightChanged) {
        WidgetUtils::clearLayout(m_rightContainer);
        initRightContainer();
    }
    // Reset last, since the tests above need the action; currentEntry() then no longer carries one
    // that is already done.
    m_entry.action = SynchronizeAction::None;
}

}
