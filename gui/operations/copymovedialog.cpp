/*
 * Asks for the name and folder of a copy or move and keeps the confirmed answers for the caller.
 * The fields are only proposals until accept trims and checks the name, has the folder made ready
 * and then stores it. updateButtons does a cheap check on each edit, while the checks that may
 * involve the user wait for accept.
 */
#include "gui/operations/copymovedialog.h"

#include "core/paths/dircontentutils.h"
#include "core/paths/filenamecodec.h"
#include "core/paths/nameutils.h"
#include "core/paths/texts.h"
#include "cpputils/qtut.h"
#include "gui/foundation/actionbutton.h"
#include "gui/foundation/editablecombobox.h"
#include "gui/foundation/elidedlabel.h"
#include "gui/foundation/formwidget.h"
#include "gui/foundation/pushbutton.h"
#include "gui/foundation/widgetutils.h"
#include "gui/operations/operations.h"
#include "gui/operations/pathlineedit.h"
#include "gui/operations/targetdireditwidget.h"

#include <QDialogButtonBox>
#include <QHBoxLayout>

namespace OB {

namespace {

const QString nameHistoryKey = QStringLiteral("CopyMoveName");

}

// The same dialog serves both operations; the flag picks the id handed to the base class and the
// texts, while checks and answers are the same for both.
CopyMoveDialog::CopyMoveDialog(bool move, const PathInfos& items, const Path& sourceDir,
                               const Path& suggestedTarget, QWidget* parent)
    : BaseTaskDialog(move ? QStringLiteral("move_to") : QStringLiteral("copy_to"), parent)
{
    const bool several = items.size() > 1;
    using Id = Texts::Id;
    setWindowTitle(Texts::get(move ? (several ? Id::MoveItems : Id::MoveItem)
                                   : (several ? Id::CopyItems : Id::CopyItem)));

    auto* form = new FormWidget(this);
    const QString content = DirContentUtils::formatDirContent(DirContentUtils::getContentInfo(items), items);
    form->addRow(Texts::get(several ? Id::SourceItems : Id::SourceName),
                 new ElidedLabel(FileNameCodec::displayText(content), form));
    // Unlike a single known folder, a null one is shown as a text of its own, so the row is there
    // in either case.
    const QString location = sourceDir.isNull() ? Texts::get(Id::MultipleFolders)
                                                : FileNameCodec::displayText(sourceDir.toFormattedPath());
    form->addRow(Texts::get(Id::SourceLocation), new ElidedLabel(location, form));

    m_nameBox = new ItemNameComboBox(items.toPaths(), false, nameHistoryKey, form);
    m_nameBox->toggleSelection();
    form->addRow(Texts::get(Id::TargetName), m_nameBox);

    auto* target = new TargetDirEditWidget(form);
    m_targetEdit = target->lineEdit();
    m_targetEdit->setText(NameUtils::denormalizedUnicode(suggestedTarget.toFormattedPath()));
    form->addRow(Texts::get(Id::TargetLocation), target);
    layout()->addWidget(form);

    m_acceptButton = new PushButton(Texts::get(move ? Id::Move : Id::Copy), this);
    auto* cancelButton = new PushButton(Texts::get(Id::Cancel), this);
    auto* bottomRow = new QHBoxLayout();
    bottomRow->setContentsMargins(0, 0, 0, 0);
    if (ActionButton* help = WidgetUtils::createHelpActionButton(this))
        bottomRow->addWidget(help);
    bottomRow->addWidget(createButtonBox(m_acceptButton, cancelButton));
    layout()->addLayout(bottomRow);
    m_acceptButton->setDefault(true);

    QtUt::connect(m_nameBox, &ItemNameComboBox::currentTextChanged, this, &CopyMoveDialog::updateButtons);
    QtUt::connect(m_targetEdit, &PathLineEdit::textChanged, this, &CopyMoveDialog::updateButtons);
    // The fields were filled before the connections were made, so the button's first state is set
    // here.
    updateButtons();
    m_nameBox->setFocus();
}

void CopyMoveDialog::updateButtons()
{
    const QString target = m_targetEdit->text();
    // Tests the raw text: a name of blanks passes here and is trimmed to an empty one in accept.
    m_acceptButton->setEnabled(!m_nameBox->currentText().isEmpty() && !target.isEmpty()
                               && Path::isAbsolutePath(target));
}

void CopyMoveDialog::accept()
{
    // Set before the checks, so it may hold a refused name while the dialog stays open; it counts
    // once the dialog is accepted.
    m_targetName = m_nameBox->currentText().trimmed();
    // An empty name is no name to check: the items keep their own.
    if (!m_targetName.isEmpty() && !Operations::checkValidName(m_targetName, true, this))
        return;
    // Comes after the name check, so a refused name leaves the folders alone. The result is held
    // in a local because the dialog may be gone on return, and then no member may be touched.
    const Path targetDir = Operations::ensureTargetDirExists(m_targetEdit->text(), this);
    // Null also when this dialog went meanwhile.
    if (targetDir.isNull())
        return;
    m_targetDir = targetDir;
    // The history keeps the name as it was used; blanks alone are no name.
    m_nameBox->setEditText(m_targetName);
    m_nameBox->saveHistory();
    QDialog::accept();
}

}
