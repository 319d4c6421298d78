/*
 * Shows what an archive contains and lets the user choose the folder to extract it into. The
 * constructor lays out the form with placeholder texts and queues loadArchiveInfo(), which gets
 * the listing through OffThreadWait and fills three labels from summarize(). Edits of the target
 * field run updateControls(), which switches the Extract button. accept() makes the folders and
 * stores the outcome in m_targetDir and m_madeTargetDir for the caller to read; the extraction
 * itself is left to the caller.
 */
#include "gui/operations/extractitemsdialog.h"

#include "core/paths/dircontentutils.h"
#include "core/paths/filenamecodec.h"
#include "core/paths/filesystem.h"
#include "core/paths/nameutils.h"
#include "core/paths/texts.h"
#include "core/services/corepreferences.h"
#include "core/tasks/archives/archivemanager.h"
#include "core/tasks/archives/cachedarchive.h"
#include "core/tasks/coreobjects.h"
#include "cpputils/qtut.h"
#include "gui/foundation/actionbutton.h"
#include "gui/foundation/checkbox.h"
#include "gui/foundation/elidedlabel.h"
#include "gui/foundation/formwidget.h"
#include "gui/foundation/linelabel.h"
#include "gui/foundation/linepushbutton.h"
#include "gui/foundation/mainarchivercallback.h"
#include "gui/foundation/messagebox.h"
#include "gui/foundation/offthreadwait.h"
#include "gui/foundation/pushbutton.h"
#include "gui/foundation/widgetutils.h"
#include "gui/operations/operations.h"
#include "gui/operations/pathlineedit.h"
#include "gui/operations/targetdireditwidget.h"

#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QSet>
#include <QTimer>

namespace OB {

namespace {

// Gives the text put into the target field. onInSourceDirButtonClicked() compares the field with
// this same form, so both places must go through here.
QString formattedPath(const Path& path)
{
    return NameUtils::denormalizedUnicode(path.toFormattedPath());
}

LineLabel* summaryLabel(QWidget* parent)
{
    // Names come from the archive: never markup.
    auto* label = new LineLabel(QStringLiteral("..."), parent);
    label->setTextFormat(Qt::PlainText);
    return label;
}

}

ExtractItemsDialog::ExtractItemsDialog(const Path& archive, const Path& suggestedTarget, QWidget* parent)
    : BaseTaskDialog(QStringLiteral("extract_items"), parent)
    , m_archive(archive)
    , m_targetDir(suggestedTarget)
{
    using Id = Texts::Id;
    setWindowTitle(Texts::get(Id::ExtractFromArchive));

    auto* form = new FormWidget(this);
    m_archiveLabel = new ElidedLabel(FileNameCodec::displayText(archive.toFormattedPath()), form);
    form->addRow(tr("Archive"), m_archiveLabel);
    m_itemsLabel = summaryLabel(form);
    form->addRow(tr("Items"), m_itemsLabel);
    m_contentLabel = summaryLabel(form);
    form->addRow(tr("Content"), m_contentLabel);
    m_sizeLabel = summaryLabel(form);
    form->addRow(tr("Uncompressed size"), m_sizeLabel);

    auto* target = new TargetDirEditWidget(form);
    m_targetEdit = target->lineEdit();
    m_targetEdit->setText(formattedPath(suggestedTarget));
    // The field has the row to itself: beside it, the button would leave a
    // path only a few words wide.
    form->addRow(tr("Target location"), target);
    auto* inSourceButton = new LinePushButton(Texts::get(Id::UseSourceLocation), form);
    auto* buttonRow = new QHBoxLayout();
    buttonRow->setContentsMargins(0, 0, 0, 0);
    buttonRow->addWidget(inSourceButton);
    buttonRow->addStretch();
    form->addRow(QString(), buttonRow);
    m_subfolderBox = new CheckBox(tr("Automatically create subfolder with archive name"), form);
    m_subfolderBox->setChecked(true);
    form->addRow(QString(), m_subfolderBox);
    layout()->addWidget(form);

    m_extractButton = new PushButton(Texts::get(Id::Extract), this);
    auto* cancelButton = new PushButton(Texts::get(Id::Cancel), this);
    auto* bottomRow = new QHBoxLayout();
    bottomRow->setContentsMargins(0, 0, 0, 0);
    if (ActionButton* help = WidgetUtils::createHelpActionButton(this))
        bottomRow->addWidget(help);
    bottomRow->addWidget(createButtonBox(m_extractButton, cancelButton));
    layout()->addLayout(bottomRow);
    m_extractButton->setDefault(true);

    // The target text was set before this connection, so its change was not reported; the direct
    // updateControls() call below sets the starting state of the button.
    QtUt::connect(m_targetEdit, &PathLineEdit::textChanged, this, &ExtractItemsDialog::updateControls);
    QtUt::connect(inSourceButton, &LinePushButton::clicked, this, &ExtractItemsDialog::onInSourceDirButtonClicked);
    updateControls();
    // Shown with the placeholders first: listing a large archive takes a while.
    QTimer::singleShot(0, this, &ExtractItemsDialog::loadArchiveInfo);
    m_targetEdit->selectAll();
    m_targetEdit->setFocus();
}

void ExtractItemsDialog::updateControls()
{
    // Only an empty text is refused here; whether the folder can be used is found out in accept().
    m_extractButton->setEnabled(!m_targetEdit->text().isEmpty());
}

// Counts the listing twice: at the top level and as a whole. Take a.txt with 10 bytes, docs/ with
// 0 and docs/x/b.txt with 20. The top level has the folder docs and one file; the whole content
// has the folders docs and docs/x and two files; the size is 30 bytes. An empty listing gives
// zeros.
ExtractItemsDialog::Summary ExtractItemsDialog::summarize(const ArchiveItems& items)
{
    qint64 totalSize = 0;
    int topLevelFiles = 0;
    int files = 0;
    QSet<QString> topLevelDirs;
    QSet<QString> dirs;
    for (const ArchiveItem& item : items) {
        totalSize += item.size;
        const QString& path = item.path;
        const qsizetype first = path.indexOf(QLatin1Char('/'));
        if (first < 0) {
            ++topLevelFiles;
            ++files;
            continue;
        }
        // A set, because many items share a top folder and it must count once.
        topLevelDirs.insert(path.left(first));
        const qsizetype last = path.lastIndexOf(QLatin1Char('/'));
        // For a file this is the folder holding it; for an entry ending in a slash it is the
        // folder itself.
        dirs.insert(path.left(last));
        // A trailing slash marks a folder entry, which must not count as a file.
        if (last != path.size() - 1)
            ++files;
    }
    Summary summary;
    summary.items = DirContentUtils::formatDirContent(int(topLevelDirs.size()), topLevelFiles, 0, QString());
    summary.content = DirContentUtils::formatDirContent(int(dirs.size()), files, 0, QString());
    summary.size = CorePreferences::formatSize(totalSize);
    return summary;
}

void ExtractItemsDialog::loadArchiveInfo()
{
    MainArchiverCallback callback(this, QString());
    // The lambda borrows the local callback by reference. That works because the call returns the
    // listing and so cannot end before the lambda has.
    const CachedArchive listing = OffThreadWait::result<CachedArchive>(
        [&] { return CoreObjects::archiveManager()->getOrLoadArchive(m_archive, &callback); });
    const Summary summary = summarize(listing.archiveItems());
    m_itemsLabel->setText(summary.items);
    m_contentLabel->setText(summary.content);
    m_sizeLabel->setText(summary.size);
}

void ExtractItemsDialog::onInSourceDirButtonClicked()
{
    const QString text = formattedPath(m_archive.parent());
    // With the same text already there, an insertion would only add an undo step that changes
    // nothing.
    if (m_targetEdit->text() == text)
        return;
    {
        // An insertion, so that undo brings the old folder back.
        const QSignalBlocker blocker(m_targetEdit);
        m_targetEdit->selectAll();
        m_targetEdit->insert(text);
    }
    // The blocker held back textChanged, so the button is refreshed by hand. Otherwise Extract
    // would stay disabled after filling an empty field.
    updateControls();
}

// Settles the target folder first, then the optional subfolder in it, and closes the dialog only
// when both steps worked. A failure returns early and leaves the dialog open for another try.
void ExtractItemsDialog::accept()
{
    const Path targetDir = Operations::ensureTargetDirExists(m_targetEdit->text(), this);
    // Null also when this dialog went meanwhile.
    if (targetDir.isNull())
        return;
    m_targetDir = targetDir;
    // Reset on every attempt, so that the value describes this acceptance alone.
    m_madeTargetDir = Path();
    if (m_subfolderBox->isChecked()) {
        const Path subfolder = m_targetDir.childDir(m_archive.baseName());
        // Must be asked before makeDir(), since afterwards the folder exists in either case and a
        // new one could not be told from an old one.
        const bool existed = FileSystem::exists(subfolder.toString());
        if (!FileSystem::makeDir(subfolder.toString())) {
            WarningMessageBox box(this);
            box.setWindowModality(Qt::WindowModal);
            box.setText(Texts::get(Texts::Id::FolderCannotBeCreated), Qt::PlainText);
            box.setDetail(Texts::get(Texts::Id::Path), subfolder);
            box.exec();
            return;
        }
        // From here on the caller gets the subfolder as target, whether it is new or was there
        // before. Only a new one is also reported as made.
        m_targetDir = subfolder;
        if (!existed)
            m_madeTargetDir = subfolder;
    }
    QDialog::accept();
}

}
