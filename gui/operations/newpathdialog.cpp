/*
 * Asks for the name or path of an item to create and tells while typing whether it already exists.
 * Each change of the text runs onTextChanged(), which updates the OK button and the status label;
 * accept() parses the text into m_path and saves the history. Both go through normalizedText(), so
 * the hint and the result refer to the same place. MakeDirDialog and CreateFileDialog only supply
 * texts, history key, help context and the rule for the OK button.
 */
#include "gui/operations/newpathdialog.h"

#include "core/paths/filesystem.h"
#include "core/paths/nameutils.h"
#include "core/paths/pathutils.h"
#include "core/paths/texts.h"
#include "cpputils/qtut.h"
#include "gui/foundation/actionbutton.h"
#include "gui/foundation/editablecombobox.h"
#include "gui/foundation/formlabel.h"
#include "gui/foundation/linelabel.h"
#include "gui/foundation/pushbutton.h"
#include "gui/foundation/widgetutils.h"
#include "gui/operations/operations.h"

#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QLineEdit>

namespace OB {

NewPathDialog::NewPathDialog(const QString& title, const QString& text, const Path& parentDir, const QString& label,
                             const QString& historyKey, bool keepOkEnabled, const QString& helpContext,
                             QWidget* parent)
    : BaseTaskDialog(helpContext, parent)
    , m_parentDir(parentDir)
    , m_keepOkEnabled(keepOkEnabled)
{
    setWindowTitle(title);

    auto* formLabel = new FormLabel(label, this);
    m_nameBox = new EditableComboBox(historyKey, this);
    m_nameBox->setEditText(NameUtils::denormalizedUnicode(text));
    // Selected, so that typing replaces the offered name.
    m_nameBox->lineEdit()->selectAll();
    formLabel->setBuddy(m_nameBox);
    auto* nameRow = new QHBoxLayout();
    nameRow->setContentsMargins(0, 0, 0, 0);
    nameRow->addWidget(formLabel);
    nameRow->addWidget(m_nameBox);
    layout()->addLayout(nameRow);

    auto* bottomRow = new QHBoxLayout();
    bottomRow->setContentsMargins(0, 0, 0, 0);
    if (ActionButton* help = WidgetUtils::createHelpActionButton(this))
        bottomRow->addWidget(help);
    m_statusLabel = new LineLabel(this);
    // The text carries no file name, but a folder may be named like markup.
    m_statusLabel->setTextFormat(Qt::PlainText);
    bottomRow->addWidget(m_statusLabel, 1);
    m_okButton = new PushButton(Texts::get(Texts::Id::Ok), this);
    bottomRow->addWidget(createButtonBox(m_okButton, new PushButton(Texts::get(Texts::Id::Cancel), this)));
    layout()->addLayout(bottomRow);
    m_okButton->setDefault(true);

    // Connected only now, because onTextChanged() uses the status label and the OK button. The
    // direct call covers the name offered at the start.
    QtUt::connect(m_nameBox, &EditableComboBox::currentTextChanged, this, &NewPathDialog::onTextChanged);
    onTextChanged();
    m_nameBox->setFocus();
}

// Resolves the typed text against the parent folder, so a relative name is understood as lying
// below it.
QString NewPathDialog::normalizedText() const
{
    return PathUtils::normalizePath(m_nameBox->currentText(), m_parentDir);
}

void NewPathDialog::onTextChanged()
{
    const QString text = m_nameBox->currentText();
    // With m_keepOkEnabled set, the button is never touched and an empty text can be accepted.
    if (!m_keepOkEnabled)
        m_okButton->setEnabled(!text.isEmpty());
    // Only a hint: the caller decides what an existing item means.
    bool exists = false;
    // Blank text gets no hint, as there is no name to look up yet.
    if (!text.trimmed().isEmpty()) {
        // Without the trailing separator, so that a dangling link is seen too.
        QString normalized = normalizedText();
        // The size check spares the root: "/" stays as it is, while "/tmp/link/" becomes
        // "/tmp/link".
        if (normalized.size() > 1 && normalized.endsWith(Path::separator()))
            normalized.chop(1);
        exists = FileSystem::exists(normalized);
    }
    m_statusLabel->setText(exists ? tr("Path already exists.") : QString());
}

// An empty text is accepted without parsing or a history entry. m_path then keeps its value, which
// is null on a first acceptance, and the caller has to check for that.
void NewPathDialog::accept()
{
    if (m_nameBox->currentText().isEmpty()) {
        QDialog::accept();
        return;
    }
    // A path that does not exist yet is the normal case; the caller reports
    // what stands in the way when it creates the item.
    m_path = Operations::parsePath(normalizedText(), this).path;
    m_nameBox->saveHistory();
    QDialog::accept();
}

// Passes false for keepOkEnabled, so OK is disabled while the name is empty.
MakeDirDialog::MakeDirDialog(const Path& parentDir, QWidget* parent, const QString& name)
    : NewPathDialog(Texts::get(Texts::Id::MakeFolder), name, parentDir, tr("Folder name"),
                    QStringLiteral("MakeDirDialog/History"), false, QStringLiteral("make_folder"), parent)
{
}

// Passes true for keepOkEnabled, so OK works without a name and path() may be null after
// acceptance.
CreateFileDialog::CreateFileDialog(const QString& name, const Path& parentDir, QWidget* parent)
    : NewPathDialog(Texts::get(Texts::Id::CreateFile), name, parentDir, Texts::get(Texts::Id::FileName),
                    QStringLiteral("CreateFileDialog/History"), true, QStringLiteral("create_file"), parent)
{
}

}
