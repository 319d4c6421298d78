/*
 * Builds a form with one check box per history list and, on acceptance, clears the lists that are
 * still checked. The row number ties the labels, the boxes and clearedTypes together, so all three
 * must keep the same order and length.
 */
#include "gui/preferences/clearhistorydialog.h"

#include "core/paths/texts.h"
#include "core/services/history.h"
#include "core/tasks/coreobjects.h"
#include "gui/foundation/checkbox.h"
#include "gui/foundation/formwidget.h"
#include "gui/foundation/multilinelabel.h"
#include "gui/foundation/pushbutton.h"

#include <QDialogButtonBox>
#include <QBoxLayout>

namespace OB {

namespace {

// Row order; the lists of used items and of visited folders are not offered.
const History::Type clearedTypes[] = {History::DirsUsed, History::ProgramsRun, History::FilesOpened,
                                      History::FilesEdited, History::FilesViewed};

}

ClearHistoryDialog::ClearHistoryDialog(QWidget* parent)
    : BaseDialog(QStringLiteral("clear_history_dialog"), parent)
{
    setDialogTitle(Texts::get(Texts::Id::ClearHistory));

    auto* label = new MultilineLabel(this);
    label->setText(tr("Check the lists of recently used items which you want to clear?"));

    // The order must match clearedTypes: label 0 names DirsUsed and label 4 names FilesViewed.
    const QString labels[] = {tr("Used folders"), tr("Run programs"), tr("Opened files"), tr("Edited files"),
                              tr("Viewed files")};
    auto* form = new FormWidget(this);
    for (size_t row = 0; row < m_boxes.size(); ++row) {
        m_boxes[row] = new CheckBox(this);
        // All boxes start checked, so accepting without a change clears all five lists.
        m_boxes[row]->setChecked(true);
        form->addRow(labels[row], m_boxes[row]);
    }

    auto* ok = new PushButton(Texts::get(Texts::Id::Ok), this);
    ok->setDefault(true);
    auto* cancel = new PushButton(Texts::get(Texts::Id::Cancel), this);
    QDialogButtonBox* buttons = createButtonBox(ok, cancel);

    layout()->addWidget(label);
    layout()->addWidget(form);
    layout()->addWidget(buttons);
}

// The boxes belong to the dialog's widget tree and are deleted with it; m_boxes only points to
// them.
ClearHistoryDialog::~ClearHistoryDialog() = default;

void ClearHistoryDialog::accept()
{
    History* history = CoreObjects::history();
    for (size_t row = 0; row < m_boxes.size(); ++row) {
        // If only row 3 is checked, only FilesEdited is cleared; with no box checked the dialog
        // just closes.
        if (m_boxes[row]->isChecked())
            history->clear(clearedTypes[row]);
    }
    BaseDialog::accept();
}

}
