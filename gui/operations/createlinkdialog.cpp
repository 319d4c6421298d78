#include "gui/operations/createlinkdialog.h"

#include "core/paths/filenamecodec.h"
#include "core/paths/filesystem.h"
#include "core/paths/pathutils.h"
#include "core/paths/texts.h"
#include "core/services/translator.h"
#include "cpputils/qtut.h"
#include "gui/foundation/actionbutton.h"
#include "gui/foundation/checkbox.h"
#include "gui/foundation/editablecombobox.h"
#include "gui/foundation/elidedlabel.h"
#include "gui/foundation/formwidget.h"
#include "gui/foundation/linelabel.h"
#include "gui/foundation/linepushbutton.h"
#include "gui/foundation/pushbutton.h"
#include "gui/foundation/spacing.h"
#include "gui/foundation/widgetutils.h"
#include "gui/operations/operations.h"
#include "gui/operations/pathlineedit.h"
#include "gui/operations/targetdireditwidget.h"

#include <QDir>
#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QLineEdit>

namespace OB {

namespace {

const QString linkNameHistoryKey = QStringLiteral("LinkName");

// The link would stand in the target's own place: the same entry of the same
// folder, however either is reached (an alias of the folder, a bind mount).
bool takesTargetsPlace(const Path& link, const Path& target)
{
    const auto folderOf = [](const Path& item) {
        return FileSystem::identity(FileSystem::resolvedPath(item.parent().toString()));
    };
    const FileSystem::Identity folder = folderOf(link);
    if (folder.isNull() || !(folder == folderOf(target)))
        return false;
    return link.name() == target.name() || FileSystem::isSameItem(link.toString(), target.toString());
}

// Where the text of a link made in `folder` leads: a relative one climbs its
// ".." from where the folder really lies, every link in its path followed.
QString placeNamedBy(const QString& text, const QString& folder)
{
    if (QDir::isAbsolutePath(text))
        return text;
    return QDir::cleanPath(FileSystem::resolvedPathSoFar(folder) + QLatin1Char('/') + text);
}

// The item at the link's place is on the way the link's text names: what the
// text leads to, a link or folder passed on the way there, or a folder that
// holds its end. Replacing it would leave a loop and lose the item.
bool replacesWhatTextLeadsTo(const Path& link, const QString& text)
{
    return FileSystem::wayMeets(placeNamedBy(text, link.parent().toString()), link.toString());
}

QHBoxLayout* row(std::initializer_list<QWidget*> widgets)
{
    auto* layout = new QHBoxLayout();
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(Spacing::normal());
    for (QWidget* widget : widgets)
        layout->addWidget(widget);
    return layout;
}

}

CreateLinkDialog::CreateLinkDialog(const Path& target, const Path& linkFolder, QWidget* parent)
    : BaseTaskDialog(QStringLiteral("create_link"), parent)
    , m_target(target)
{
    using Id = Texts::Id;
    setWindowTitle(Texts::get(Id::CreateLink));

    auto* form = new FormWidget(this);
    m_nameBox = new ItemNameComboBox({linkFolder.childFile(target.name())}, false, linkNameHistoryKey, form);
    m_nameBox->toggleSelection();
    QtUt::connect(m_nameBox, &ItemNameComboBox::currentTextChanged, this, &CreateLinkDialog::updateControls);

    // Only the edit of the target field: the change-folder button has no use here.
    auto* locationField = new TargetDirEditWidget(this);
    locationField->hide();
    m_locationEdit = locationField->lineEdit();
    m_locationEdit->setParent(form);
    m_locationEdit->setPath(linkFolder);
    QtUt::connect(m_locationEdit, &PathLineEdit::textChanged, this, &CreateLinkDialog::updateControls);

    auto* sourceButton = new LinePushButton(Texts::get(Id::UseSourceLocation), form);
    QtUt::connect(sourceButton, &LinePushButton::clicked, this, &CreateLinkDialog::onInSourceDirButtonClicked);

    m_targetLabel = new ElidedLabel(form);
    m_relativeBox = new CheckBox(form);
    auto* relativeLabel = new LineLabel(form);
    Translator::install(relativeLabel, [relativeLabel] { relativeLabel->setText(tr("Relative link")); });
    relativeLabel->setBuddy(m_relativeBox);
    QtUt::connect(m_relativeBox, &QCheckBox::clicked, this, &CreateLinkDialog::updateControls);

    QHBoxLayout* targetRow = row({m_targetLabel, m_relativeBox, relativeLabel});
    targetRow->setStretchFactor(m_targetLabel, 1);
    form->addRow(Texts::get(Id::LinkTarget), targetRow);
    form->addRow(tr("Link name"), m_nameBox);
    QHBoxLayout* locationRow = row({m_locationEdit, sourceButton});
    locationRow->setStretchFactor(m_locationEdit, 1);
    form->addRow(tr("Link location"), locationRow);
    layout()->addWidget(form);

    m_createButton = new PushButton(Texts::get(Id::Create), this);
    auto* bottomRow = new QHBoxLayout();
    bottomRow->setContentsMargins(0, 0, 0, 0);
    if (ActionButton* help = WidgetUtils::createHelpActionButton(this))
        bottomRow->addWidget(help);
    bottomRow->addWidget(createButtonBox(m_createButton, new PushButton(Texts::get(Id::Cancel), this)));
    layout()->addLayout(bottomRow);
    m_createButton->setDefault(true);

    updateControls();
    m_nameBox->setFocus();
}

Path CreateLinkDialog::linkPath() const
{
    return m_linkFolder.isNull() ? Path() : m_linkFolder.childFile(m_linkName);
}

QString CreateLinkDialog::linkText(const QString& folder) const
{
    QString text = m_target.toFormattedPath();
    if (m_relativeBox->isChecked()) {
        // From where the folder and the target really lie: through a link to
        // a folder, the system climbs ".." from the folder it leads to.
        const Path parent = m_target.parent();
        const QString target =
            parent.isNull() ? text
                            : FileSystem::resolvedPathSoFar(parent.toString()) + QLatin1Char('/') + m_target.name();
        text = QDir(FileSystem::resolvedPathSoFar(folder)).relativeFilePath(QDir::cleanPath(target));
    }
    return text.replace(QLatin1Char('/'), Path::nativeSeparator());
}

void CreateLinkDialog::setTargetText(const QString& text)
{
    m_targetText = text;
    m_targetLabel->setText(FileNameCodec::displayText(text));
}

void CreateLinkDialog::updateControls()
{
    const QString location = m_locationEdit->text();
    // Against the folder the link will be made in, not the text as typed:
    // "~/links" names the home's "links", not a folder called "~".
    setTargetText(linkText(PathUtils::normalizePath(location.trimmed(), Path())));
    m_createButton->setEnabled(!m_nameBox->currentText().isEmpty() && !location.isEmpty()
                               && Path::isAbsolutePath(location));
}

void CreateLinkDialog::onInSourceDirButtonClicked()
{
    const QString folder = m_target.parent().toFormattedPath();
    if (folder == m_locationEdit->text())
        return;
    {
        // Typed over rather than set, so that undo in the field brings the old text back.
        const QSignalBlocker blocker(m_locationEdit);
        m_locationEdit->selectAll();
        m_locationEdit->insert(folder);
    }
    updateControls();
}

void CreateLinkDialog::accept()
{
    m_replacesExisting = false;
    m_linkName = m_nameBox->currentText().trimmed();
    // Also refuses blanks, "." and "..": joined to the folder they name the
    // folder itself or its parent, which the overwrite below would delete.
    if (!Operations::checkValidName(m_linkName, true, this))
        return;
    const Path linkFolder = Operations::ensureTargetDirExists(m_locationEdit->text(), this);
    // Null also when this dialog went meanwhile.
    if (linkFolder.isNull())
        return;
    m_linkFolder = linkFolder;
    // Worked out again against the folder there is now, and checked as it
    // will be written.
    setTargetText(linkText(linkFolder.toString()));
    const Path link = linkPath();
    if (link.toString() == m_target.toString() || takesTargetsPlace(link, m_target)
        || replacesWhatTextLeadsTo(link, m_targetText)) {
        WidgetUtils::warning(this, tr("Link cannot point to itself. You need to choose a different name."));
        return;
    }
    const QString linkText = link.toString();
    if (FileSystem::exists(linkText)) {
        // A real folder is never replaced by a link: deleting it would take
        // all its content with it.
        const PathInfo existing = FileSystem::getPathInfo(link);
        const bool realFolder = !existing.isSymLink() && FileSystem::isDir(linkText);
        if (realFolder) {
            WidgetUtils::warning(this, tr("Item cannot be overwritten."));
            return;
        }
        if (!WidgetUtils::yesNoQuestion(this, tr("Item already exists. Do you want to overwrite it?"), true))
            return;
        // Nothing is deleted here: the new link takes the item's place only
        // once it exists, so a link that cannot be made leaves the item.
        m_replacesExisting = true;
    }
    m_nameBox->saveHistory();
    QDialog::accept();
}

}
