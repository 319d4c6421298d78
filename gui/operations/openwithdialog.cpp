/*
 * Lists the applications associated with an item and opens the item with the chosen one. The
 * constructor shows an empty list and starts a timer; timerEvent() then calls fillList() once,
 * which looks up the associations and stores each command line in its row. updateButtons() ties
 * the Open button to the current row, and accept() reads the command line back from that row and
 * passes it to Operations::openWith().
 */
#include "gui/operations/openwithdialog.h"

#include "core/paths/filenamecodec.h"
#include "core/paths/texts.h"
#include "core/services/corepreferences.h"
#include "core/services/fileassociations.h"
#include "gui/foundation/pushbutton.h"
#include "gui/foundation/windowsizepersistor.h"
#include "gui/operations/operations.h"

#include <QBoxLayout>
#include <QDialogButtonBox>
#include <QListWidget>
#include <QScrollBar>
#include <QTimerEvent>

#include <algorithm>

namespace OB {

OpenWithDialog::OpenWithDialog(const Path& item, QWidget* parent)
    : BaseDialog(QStringLiteral("open_with"), parent)
    , m_item(item)
    , m_list(new QListWidget(this))
    , m_okButton(new PushButton(Texts::get(Texts::Id::Open), this))
{
    setWindowTitle(item.isDir() ? tr("Open folder with")
                                : tr("Open *.%1 with").arg(FileNameCodec::displayText(item.fileExtension())));
    setHeightFixed(false);
    layout()->addWidget(m_list);
    layout()->addWidget(createButtonBox(m_okButton, new PushButton(Texts::get(Texts::Id::Cancel), this)));

    connect(m_list, &QListWidget::currentRowChanged, this, &OpenWithDialog::updateButtons);
    // Activating a row does the same as pressing Open.
    connect(m_list, &QListWidget::itemActivated, this, &OpenWithDialog::accept);
    updateButtons();
    m_list->setCurrentRow(0);
    m_list->setFocus();
    WindowSizePersistor::watchSize(this, 0.3, 0.3, QStringLiteral("OB::OpenWithDialog"));
    // Deleting the dialog stops the timer with it.
    m_fillTimer.start(100, this);
}

// Other timers of the dialog go on to the base class. The fill timer would repeat, so it is
// stopped before the list is filled; a second run would add every row again.
void OpenWithDialog::timerEvent(QTimerEvent* event)
{
    if (event->timerId() != m_fillTimer.timerId()) {
        BaseDialog::timerEvent(event);
        return;
    }
    m_fillTimer.stop();
    fillList();
}

// An archived readme.txt is looked up as dummy.txt in the temporary folder, other items under
// their own path.
void OpenWithDialog::fillList()
{
    // Only the name of an archived file matters for the lookup; it need not exist.
    const Path lookup = m_item.isArchived()
        ? CorePreferences::temporaryDir().childFile(QStringLiteral("dummy.") + m_item.fileExtension())
        : m_item;
    QList<FileAssociation> associations = FileAssociations::getFileAssociations(lookup);
    std::stable_sort(associations.begin(), associations.end(), [](const FileAssociation& a, const FileAssociation& b) {
        // Defaults come first, then names in order: Vim, Nano and the default Emacs become Emacs,
        // Nano, Vim. Equal entries keep the order of the lookup.
        if (a.isDefault != b.isDefault)
            return a.isDefault;
        return a.name < b.name;
    });
    for (const FileAssociation& association : std::as_const(associations)) {
        const QString text = association.isDefault ? association.name + QStringLiteral(" (%1)").arg(tr("default"))
                                                   : association.name;
        auto* row = new QListWidgetItem(text, m_list);
        // The command line travels with the row, so accept() needs no separate list that would
        // have to match the sorting.
        row->setData(Qt::UserRole, association.exec);
    }
    // Names are not cut: the list is at least as wide as its widest row.
    m_list->setMinimumWidth(m_list->sizeHintForColumn(0) + 2 * m_list->frameWidth()
                            + m_list->verticalScrollBar()->sizeHint().width());
    // Without any association there is no row to select, and the Open button stays disabled.
    m_list->setCurrentRow(0);
    updateButtons();
}

void OpenWithDialog::updateButtons()
{
    m_okButton->setEnabled(m_list->currentItem() != nullptr);
}

void OpenWithDialog::accept()
{
    // Without a current row the dialog stays open; this can happen while the list is still empty.
    QListWidgetItem* row = m_list->currentItem();
    if (!row)
        return;
    const QString commandLine = row->data(Qt::UserRole).toString();
    QWidget* window = parentWidget() ? parentWidget()->window() : nullptr;
    // Command line, window and item are all fetched before the dialog closes, so that nothing
    // after BaseDialog::accept() needs its members. The parent's window is passed on, as this
    // dialog is closed by then.
    const Path item = m_item;
    BaseDialog::accept();
    Operations::openWith(commandLine, item, window);
}

}
