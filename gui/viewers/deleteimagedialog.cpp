/*
 * Builds the question asked before an image is deleted and reports the answer; nothing is deleted
 * here. The constructor first settles whether the trash can be used, because title, wording and
 * icon depend on it, and then adds a ticked box for each sibling. Afterwards pathsToDelete reads
 * the boxes, and useTrashBin tells which kind of deletion the user was really asked about.
 */
#include "gui/viewers/deleteimagedialog.h"

#include "core/paths/filenamecodec.h"
#include "core/paths/texts.h"
#include "core/services/driveutils.h"
#include "core/services/shellutils.h"
#include "gui/foundation/checkbox.h"
#include "gui/foundation/linelabel.h"
#include "gui/foundation/multilinelabel.h"
#include "gui/foundation/pushbutton.h"
#include "gui/foundation/spacing.h"

#include <QDialogButtonBox>
#include <QVBoxLayout>

namespace OB {

DeleteImageDialog::DeleteImageDialog(const Path& path, bool useTrash, const Paths& siblings, QWidget* parent)
    : StandardDialog(QStringLiteral("delete_image"), parent)
    , m_path(path)
    , m_siblings(siblings)
    , m_useTrash(useTrash)
{
    // Stays empty when permanent deletion was wanted from the start, so that only a trash that
    // cannot be used puts a reason before the question.
    QString notice;
    if (m_useTrash) {
        if (path.isArchived()) {
            m_useTrash = false;
            notice = tr("Archived file cannot be moved to Trash.");
        } else if (!ShellUtils::trashExistsOnDrive(path.drive().toString())) {
            m_useTrash = false;
            notice = Texts::get(Texts::Id::TrashNotAvailableOnDrive).arg(DriveUtils::getDriveName(path));
        }
    }

    const QString name = FileNameCodec::displayText(path.name());
    QString message;
    if (m_useTrash) {
        setWindowTitle(tr("Move image to Trash"));
        message = tr("Do you want to move \"%1\" to Trash?").arg(name);
        setInformationIcon();
    } else {
        setWindowTitle(tr("Delete image"));
        message = tr("Do you want to permanently delete \"%1\"?").arg(name);
        if (!notice.isEmpty())
            message = notice + QLatin1Char(' ') + message;
        setWarningIcon();
    }

    auto* content = new QVBoxLayout();
    content->setContentsMargins(0, 0, 0, 0);
    auto* messageLabel = new MultilineLabel(message, this);
    // File names are never markup.
    messageLabel->setTextFormat(Qt::PlainText);
    messageLabel->setOpenExternalLinks(false);
    content->addWidget(messageLabel);
    if (!siblings.isEmpty()) {
        content->addWidget(new LineLabel(tr("Including auxiliary files:"), this));
        for (const Path& sibling : siblings) {
            // A name is shown as it is, never as a mnemonic.
            auto* box = new CheckBox(
                FileNameCodec::displayText(sibling.name()).replace(QLatin1Char('&'), QStringLiteral("&&")), this);
            box->setChecked(true);
            content->addWidget(box);
            // pathsToDelete pairs boxes and siblings by index, so each sibling needs exactly one
            // box, in the same order.
            m_siblingCheckBoxes.append(box);
        }
    }
    if (Spacing::large() > 0)
        content->addSpacing(Spacing::large());
    content->addStretch();
    content->addWidget(createButtonBox(new PushButton(Texts::get(Texts::Id::Ok), this),
                                       new PushButton(Texts::get(Texts::Id::Cancel), this)));
    setContent(content);
}

// Reads the boxes as they are now. With siblings a, b and c and only b unticked, the result is the
// image, a, c.
Paths DeleteImageDialog::pathsToDelete() const
{
    Paths paths{m_path};
    for (int i = 0; i < m_siblings.size(); ++i) {
        if (m_siblingCheckBoxes.at(i)->isChecked())
            paths.append(m_siblings.at(i));
    }
    return paths;
}

}
