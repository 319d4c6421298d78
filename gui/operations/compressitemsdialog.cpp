/*
 * Asks how items are to be packed into an archive and hands the answers to the caller through
 * getters that read the widgets. The name's extension and the format box mirror each other: typing
 * an extension selects the format, and choosing a format rewrites the extension. Changes to the
 * name, format, folder or options end in updateButtons, which decides what is enabled. Password
 * and encryption settings come from a second dialog that works on its own copy and is read back
 * when accepted. Settings and name history are written in accept, after the name has passed its
 * check.
 */
#include "gui/operations/compressitemsdialog.h"

#include "core/paths/dircontentutils.h"
#include "core/paths/filenamecodec.h"
#include "core/paths/nameutils.h"
#include "core/paths/passwordmasking.h"
#include "core/paths/texts.h"
#include "core/services/corepreferences.h"
#include "core/tasks/coreobjects.h"
#include "cpputils/qtut.h"
#include "gui/foundation/actionbutton.h"
#include "gui/foundation/checkbox.h"
#include "gui/foundation/editablecombobox.h"
#include "gui/foundation/elidedlabel.h"
#include "gui/foundation/formwidget.h"
#include "gui/foundation/lineedit.h"
#include "gui/foundation/linelabel.h"
#include "gui/foundation/linepushbutton.h"
#include "gui/foundation/pushbutton.h"
#include "gui/foundation/widgetutils.h"
#include "gui/operations/operations.h"
#include "gui/operations/pathlineedit.h"
#include "gui/operations/targetdireditwidget.h"

#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QSettings>
#include <QStyle>

#include <algorithm>

namespace OB {

namespace {

// Holds the extension itself, such as "zip", not an index into the format box, so the choice
// survives when the list of offered formats changes.
const QString lastArchiveFormatSettingsKey = QStringLiteral("CompressItemsDialog/LastArchiveFormat");
const QString archiveNameHistoryKey = QStringLiteral("CompressItemsDialog/NameHistory");

// The first widget takes the spare width, the others keep the width they ask for. The row has no
// parent yet, so the caller must add it to a layout, which then owns it.
QHBoxLayout* sideBySide(QWidget* parent, const QList<QWidget*>& widgets)
{
    auto* row = new QHBoxLayout();
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(parent->style()->pixelMetric(QStyle::PM_LayoutHorizontalSpacing));
    for (QWidget* widget : widgets)
        row->addWidget(widget, widget == widgets.first() ? 1 : 0);
    return row;
}

// The text after the last '.', or a null string without one.
QString extensionOf(const QString& name)
{
    // "a.tar.gz" gives "gz". Callers test for null, not for empty, to tell a name without a dot
    // from one that has one.
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    return dot < 0 ? QString() : name.mid(dot + 1);
}

// Shared by both dialogs below, so that their bottom rows look and behave alike. The row has no
// parent until the caller adds it to the dialog's layout.
QHBoxLayout* bottomButtonRow(Dialog* dialog, PushButton* ok, PushButton* cancel)
{
    auto* row = new QHBoxLayout();
    row->setContentsMargins(0, 0, 0, 0);
    // Null when there is no help button to show; the row then holds the button box alone.
    if (ActionButton* help = WidgetUtils::createHelpActionButton(dialog))
        row->addWidget(help);
    row->addWidget(dialog->createButtonBox(ok, cancel));
    ok->setDefault(true);
    return row;
}

}

// The widgets are created and filled before any of their signals are connected. updateButtons
// reads nearly all of them, and the member pointers have no value until they are set here, so a
// new connection belongs at the end with the others.
CompressItemsDialog::CompressItemsDialog(const PathInfos& items, const Path& sourceDir, const Path& targetDir,
                                         const QString& baseName, QWidget* parent)
    : BaseTaskDialog(QStringLiteral("compress_items"), parent)
    , m_sourceDir(sourceDir)
{
    using Id = Texts::Id;
    setWindowTitle(Texts::get(Id::CompressToArchive));

    auto* form = new FormWidget(this);
    const QString content = DirContentUtils::formatDirContent(DirContentUtils::getContentInfo(items), items);
    form->addRow(Texts::get(items.size() == 1 ? Id::SourceName : Id::SourceItems),
                 new ElidedLabel(FileNameCodec::displayText(content), form));
    // A null folder means there is no single place to name: the row is left out, and the button
    // that would use that folder is hidden further down.
    if (!sourceDir.isNull())
        form->addRow(Texts::get(Id::SourceLocation),
                     new ElidedLabel(FileNameCodec::displayText(sourceDir.toFormattedPath()), form));

    const QString lastFormat =
        CoreObjects::settings()->value(lastArchiveFormatSettingsKey, QStringLiteral("zip")).toString();
    // The proposed name already carries the remembered format: "photos" with "zip" is offered as
    // "photos.zip".
    m_nameBox = new ItemNameComboBox({targetDir.childFile(baseName + QLatin1Char('.') + lastFormat)}, false,
                                     archiveNameHistoryKey, form);
    m_nameBox->toggleSelection();

    m_formatBox = new LineComboBox(form);
    QStringList formats;
    for (const QString& extension : CorePreferences::allArchiveExtensions()) {
        // Both conditions are needed, as an enabled format may be one that can be read but not
        // written.
        if (CorePreferences::isEnabledArchiveFormat(extension) && CorePreferences::isWritableArchiveFormat(extension))
            formats.append(extension);
    }
    std::sort(formats.begin(), formats.end());
    m_formatBox->addItems(formats);
    const int last = m_formatBox->findText(lastFormat, Qt::MatchFixedString | Qt::MatchCaseSensitive);
    // A remembered format that is no longer offered is not found, and the box stays on the entry
    // it starts with.
    if (last >= 0)
        m_formatBox->setCurrentIndex(last);

    auto* location = new TargetDirEditWidget(form);
    m_locationEdit = location->lineEdit();
    m_locationEdit->setPath(targetDir);
    auto* inSourceButton = new LinePushButton(Texts::get(Id::UseSourceLocation), form);
    // Hiding the button keeps a click from ever inserting the text of a null folder.
    inSourceButton->setVisible(!sourceDir.isNull());
    m_optionsButton = new LinePushButton(Texts::get(Id::Options), form);
    // Keeps Return for the Compress button even while this one has the focus.
    m_optionsButton->setAutoDefault(false);

    // The note sits below the name and takes no room while hidden.
    m_passwordNote = new LineLabel(tr("Password is not used for this format."), form);
    m_passwordNote->setTextFormat(Qt::PlainText);
    auto* nameField = new QVBoxLayout();
    nameField->setContentsMargins(0, 0, 0, 0);
    nameField->addLayout(sideBySide(form, {m_nameBox, m_formatBox, m_optionsButton}));
    nameField->addWidget(m_passwordNote);
    form->addRow(Texts::get(Id::ArchiveName), nameField);
    form->addRow(Texts::get(Id::ArchiveLocation), sideBySide(form, {location, inSourceButton}));
    layout()->addWidget(form);

    m_compressButton = new PushButton(Texts::get(Id::Compress), this);
    layout()->addLayout(bottomButtonRow(this, m_compressButton, new PushButton(Texts::get(Id::Cancel), this)));

    QtUt::connect(m_nameBox, &ItemNameComboBox::editTextChanged, this, &CompressItemsDialog::updateButtons);
    // Connected only now, so that the initial selection leaves the name alone.
    QtUt::connect(m_formatBox, &LineComboBox::currentTextChanged, this,
                  &CompressItemsDialog::onArchiveFormatChanged);
    QtUt::connect(m_locationEdit, &PathLineEdit::textChanged, this, &CompressItemsDialog::updateButtons);
    QtUt::connect(inSourceButton, &LinePushButton::clicked, this, &CompressItemsDialog::onInSourceDirButtonClicked);
    QtUt::connect(m_optionsButton, &LinePushButton::clicked, this, &CompressItemsDialog::onOptionsClicked);
    // Nothing was connected while the fields were filled, so the first state of the buttons and
    // the note is set by hand.
    updateButtons();
    m_nameBox->setFocus();
}

QString CompressItemsDialog::format() const
{
    return m_formatBox->currentText();
}

// The comparison is exact, in lower case. The options dialog branches on the same two names, so a
// format added here also needs its own rows there.
bool CompressItemsDialog::canEncrypt(const QString& format)
{
    return format == QLatin1String("7z") || format == QLatin1String("zip");
}

// Brings the controls in line with the fields. It runs on each keystroke in the name or folder, so
// it leaves the text of both alone.
void CompressItemsDialog::updateButtons()
{
    const QString name = m_nameBox->currentText();
    // A relative folder would put the archive wherever the program was started.
    const QString location = m_locationEdit->text();
    m_compressButton->setEnabled(!name.isEmpty() && Path::isAbsolutePath(location)
                                 && !m_locationEdit->path().isNull());
    const QString extension = extensionOf(name);
    // An extension that matches no entry changes nothing: on the way to "a.7z" the text "a.7"
    // keeps the format chosen before.
    if (!extension.isNull()) {
        // Without MatchCaseSensitive this ignores case, so "a.ZIP" selects "zip".
        const int index = m_formatBox->findText(extension, Qt::MatchFixedString);
        if (index >= 0) {
            // A change of the box would otherwise run onArchiveFormatChanged, which rewrites the
            // name under the user's hands, turning a typed "a.ZIP" into "a.zip".
            const QSignalBlocker blocker(m_formatBox);
            m_formatBox->setCurrentIndex(index);
        }
    }
    // Read after the format box was matched to the name, since that may just have changed the
    // format.
    const bool encrypting = canEncrypt(format());
    m_optionsButton->setEnabled(encrypting);
    m_passwordNote->setVisible(!encrypting && !m_options.password.isEmpty());
}

// Replaces what follows the last dot, or appends the format where there is no dot: with "7z"
// chosen, "data.zip" becomes "data.7z" and "data" becomes "data.7z" too.
void CompressItemsDialog::onArchiveFormatChanged()
{
    QString name = m_nameBox->currentText();
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    if (dot >= 0)
        name.truncate(dot);
    m_nameBox->setEditText(name + QLatin1Char('.') + format());
    updateButtons();
}

// With "zip" chosen, "report.v2" becomes "report.v2.zip", while "report.ZIP" stays as typed
// because case is ignored. A name without any dot is also returned as typed, with no format added.
QString CompressItemsDialog::archiveName() const
{
    const QString name = m_nameBox->currentText();
    const QString extension = extensionOf(name);
    if (!extension.isNull() && extension.compare(format(), Qt::CaseInsensitive) != 0)
        return name + QLatin1Char('.') + format();
    return name;
}

// Worked out from the fields at each call, so it follows later edits. The Compress button is
// disabled while the folder's path is null.
Path CompressItemsDialog::archivePath() const
{
    return m_locationEdit->path().childFile(archiveName());
}

CompressOptions CompressItemsDialog::options() const
{
    // A copy is changed, not m_options: the password stays there, so switching from "zip" to
    // another format and back brings it into use again. The other settings are passed on as they
    // are.
    CompressOptions options = m_options;
    if (!canEncrypt(format()))
        options.password.clear();
    return options;
}

void CompressItemsDialog::onInSourceDirButtonClicked()
{
    {
        // An insertion, so that undo brings the old folder back.
        const QSignalBlocker blocker(m_locationEdit);
        m_locationEdit->selectAll();
        m_locationEdit->insert(NameUtils::denormalizedUnicode(m_sourceDir.toFormattedPath()));
    }
    // The blocked signal did not reach updateButtons, so it is called once here, after the whole
    // replacement.
    updateButtons();
}

// Returns at once; the answer arrives later in onOptionsDialogAccepted. The dialog starts from the
// current options and deletes itself when closed, so a cancelled one leaves m_options as it was.
void CompressItemsDialog::onOptionsClicked()
{
    auto* dialog = new CompressItemsOptionsDialog(format(), m_options, this);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    QtUt::connect(dialog, &QDialog::accepted, this, &CompressItemsDialog::onOptionsDialogAccepted);
    // Blocks this window while the options are open, so the user cannot change the format that the
    // options dialog was built for.
    dialog->setWindowModality(Qt::WindowModal);
    dialog->open();
}

void CompressItemsDialog::onOptionsDialogAccepted()
{
    // Deletion on close is deferred to the event loop, so the dialog still exists while its
    // accepted signal is handled. The cast is needed to reach the options, as QDialog's own
    // result() is a plain number. Without a matching sender the options stay unchanged.
    if (auto* dialog = qobject_cast<CompressItemsOptionsDialog*>(sender()))
        m_options = dialog->result();
    // A password may have been set or removed, which decides whether the note is shown.
    updateButtons();
}

void CompressItemsDialog::accept()
{
    // Checks the name the archive will really get, with an appended format included. If it is
    // refused, the dialog stays open and nothing has been stored.
    if (!Operations::checkValidName(archiveName(), false, this))
        return;
    CoreObjects::settings()->setValue(lastArchiveFormatSettingsKey, format());
    m_nameBox->saveHistory();
    QDialog::accept();
}

// --- CompressItemsOptionsDialog ---

CompressItemsOptionsDialog::CompressItemsOptionsDialog(const QString& format, const CompressOptions& options,
                                                       QWidget* parent)
    : BaseDialog(QStringLiteral("compress_options"), parent)
{
    setWindowTitle(tr("Compression options"));
    auto* form = new FormWidget(this);
    const QString password = QString::fromUtf8(PasswordMasking::deobfuscatePassword(options.password));
    m_passwordEdit = new LineEdit(form);
    m_passwordEdit->setText(password);
    m_confirmEdit = new LineEdit(form);
    // Both fields start with the same text, so accepting without touching the password passes the
    // comparison in accept.
    m_confirmEdit->setText(password);
    m_showPasswordBox = new CheckBox(form);
    form->addRow(tr("Password"), m_passwordEdit);
    form->addRow(tr("Confirm"), m_confirmEdit);
    form->addRow(tr("Show password"), m_showPasswordBox);
    QtUt::connect(m_showPasswordBox, &CheckBox::toggled, this, &CompressItemsOptionsDialog::setPasswordVisible);
    // The box starts unticked and sends no signal for that, so the fields are masked by an
    // explicit call; a line edit shows its text by default.
    setPasswordVisible(false);

    // At most one of the two extra rows is made. The pointer of the other stays null, and result()
    // relies on that to tell them apart.
    if (format == QLatin1String("7z")) {
        m_encryptHeadersBox = new CheckBox(form);
        m_encryptHeadersBox->setChecked(options.encryptHeaders);
        form->addRow(tr("Encrypt structure"), m_encryptHeadersBox);
    } else if (format == QLatin1String("zip")) {
        m_methodBox = new LineComboBox(form);
        // Left untranslated because the entry's text is itself the value that result() returns.
        // With no method set before, the first entry stays selected.
        m_methodBox->addItems({QStringLiteral("ZipCrypto"), QStringLiteral("AES-256")});
        if (!options.zipEncryptionMethod.isEmpty())
            m_methodBox->setCurrentText(options.zipEncryptionMethod);
        form->addRow(tr("Encryption method"), m_methodBox);
    }
    layout()->addWidget(form);
    layout()->addLayout(bottomButtonRow(this, new PushButton(Texts::get(Texts::Id::Ok), this),
                                        new PushButton(Texts::get(Texts::Id::Cancel), this)));
    // Ties the dialog to the size its rows need, so it cannot be resized by hand.
    layout()->setSizeConstraint(QLayout::SetFixedSize);
}

void CompressItemsOptionsDialog::setPasswordVisible(bool visible)
{
    const QLineEdit::EchoMode mode = visible ? QLineEdit::Normal : QLineEdit::Password;
    m_passwordEdit->setEchoMode(mode);
    m_confirmEdit->setEchoMode(mode);
}

// Builds the options afresh from the widgets, carrying nothing else over from those passed in. It
// hides QDialog::result(), so it must be called through this class.
CompressOptions CompressItemsOptionsDialog::result() const
{
    CompressOptions options;
    const QString password = m_passwordEdit->text();
    // An empty field leaves the password empty, which CompressItemsDialog takes as no password
    // set.
    if (!password.isEmpty())
        options.password = PasswordMasking::obfuscatePassword(password.toUtf8());
    // Without the box, as for "zip", header encryption is reported as on; without the method list,
    // as for "7z", the method is a null string.
    options.encryptHeaders = m_encryptHeadersBox ? m_encryptHeadersBox->isChecked() : true;
    options.zipEncryptionMethod = m_methodBox ? m_methodBox->currentText() : QString();
    return options;
}

void CompressItemsOptionsDialog::accept()
{
    // Compared exactly, case included. Two empty fields match, which is how a password is removed.
    if (m_passwordEdit->text() != m_confirmEdit->text()) {
        WidgetUtils::warning(this, tr("Passwords do not match."));
        return;
    }
    QDialog::accept();
}

}
