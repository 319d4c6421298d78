/*
 * Fills a form with rows about one item, a drive or a selection and keeps those rows current. Both
 * filling constructors store the items, call initialize() for the layout and only then add rows,
 * since the row helpers use the form it creates. Folder content flows from a worker on
 * m_contentThread through onDirInfoCollected() to updateFolderContentInfo(), which adds it to the
 * figures of the items themselves. The timer, the preferences and the translator trigger the same
 * rendering again without a new count. Link editing swaps widgets within one row and touches the
 * disk only in saveLinkEdit().
 */
#include "gui/tasks/iteminfowidget.h"

#include "core/include/cpputils/qtut.h"
#include "core/paths/attributeutils.h"
#include "core/paths/dircontentutils.h"
#include "core/paths/filenamecodec.h"
#include "core/paths/filesystem.h"
#include "core/paths/pathutils.h"
#include "core/paths/texts.h"
#include "core/paths/timeutils.h"
#include "core/services/contentinfoworker.h"
#include "core/services/corepreferences.h"
#include "core/services/driveswatcher.h"
#include "core/services/translator.h"
#include "core/tasks/coreobjects.h"
#include "gui/dirlist/iteminfo.h"
#include "gui/foundation/elidedlabel.h"
#include "gui/foundation/formlabel.h"
#include "gui/foundation/iconprovider.h"
#include "gui/foundation/lineedit.h"
#include "gui/foundation/linelabel.h"
#include "gui/foundation/linepushbutton.h"
#include "gui/foundation/preferences.h"
#include "gui/foundation/spacing.h"
#include "gui/foundation/thumbnailprovider.h"
#include "gui/foundation/widgetutils.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>

namespace OB {

namespace {

// Takes an int because the row helpers in the header do so too, which keeps the Texts type out of
// that header.
QString text(int id)
{
    return Texts::get(static_cast<Texts::Id>(id));
}

// The text comes as a function rather than a string, so the translator's callback can produce it
// afresh, with number formats and words as they are at that moment.
LineLabel* createSelectableLabel(QWidget* parent, std::function<QString()> textOf)
{
    auto* label = new LineLabel(parent);
    label->setTextFormat(Qt::PlainText);
    label->setTextInteractionFlags(Qt::TextSelectableByMouse);
    Translator::install(label, [label, textOf = std::move(textOf)] { label->setText(textOf()); });
    return label;
}

// The two values are copied out because the callback lives as long as the label, while the
// ItemInfo is a local of the constructor.
LineLabel* createSizeLabel(const ItemInfo& info, QWidget* parent)
{
    const bool isFolderPath = info.pathInfo.path.isDir();
    const qint64 size = info.pathInfo.size;
    return createSelectableLabel(parent, [isFolderPath, size] {
        return isFolderPath ? QString() : CorePreferences::formatSizeFull(size);
    });
}

LineLabel* createDimensionsLabel(const QSize& dimensions, QWidget* parent)
{
    return createSelectableLabel(parent, [dimensions] { return CorePreferences::formatDimensions(dimensions); });
}

LineLabel* plainLineLabel(const QString& value, QWidget* parent)
{
    auto* label = new LineLabel(parent);
    label->setTextFormat(Qt::PlainText);
    label->setText(value);
    return label;
}

}

// Leaves the widget without items, layout or labels. The public methods check for this and do
// nothing, and the destructor's wait returns at once for a thread that was never started.
ItemInfoWidget::ItemInfoWidget(QWidget* parent)
    : QWidget(parent)
{
}

ItemInfoWidget::ItemInfoWidget(const PathInfo& info, bool showFolderContent, bool linkTargetEditable, bool showType,
                               QWidget* parent)
    : QWidget(parent)
{
    // A null path gives the same empty widget as the constructor without items.
    if (info.path.isNull())
        return;
    m_infos = {info};
    initialize();

    // The item's own share of the totals. For a folder this is dirs = 1 and files = 0, and what
    // lies inside it is added later from the worker. It has to be filled before
    // addContentWidgets(), which picks the titles and decides whether to count by these numbers.
    m_itemsContentInfo.status = DirContentInfo::Complete;
    m_itemsContentInfo.dirs = info.isRealDir() ? 1 : 0;
    m_itemsContentInfo.files = info.isRealFile() ? 1 : 0;
    m_itemsContentInfo.symlinks = info.isSymLink() ? 1 : 0;
    m_itemsContentInfo.totalSize = info.size;
    m_itemsContentInfo.latestTime = info.timestamp;

    // A drive gets the rows that ItemInfo lists for it in place of name, location and the rest.
    // Its content rows are added whatever showFolderContent says.
    if (CoreObjects::drivesWatcher()->driveExists(info.path)) {
        for (const ItemInfoEntry& entry : ItemInfo::getInfosForDrive(info.path))
            addRow(entry.label, new ElidedLabel(entry.value, this));
        addContentWidgets();
        loadThumbnail();
        return;
    }

    const ItemInfo item(info, DirContentInfo(), false);
    m_nameLabel = new ElidedLabel(item.name, this);
    m_locationLabel = new ElidedLabel(item.location, this);
    addTranslatedRow(int(Texts::Id::Name), m_nameLabel);
    addTranslatedRow(int(Texts::Id::Location), m_locationLabel);
    if (showType)
        addTranslatedRow(int(Texts::Id::Type), new ElidedLabel(item.type, this));
    if (info.isRealFile())
        addTranslatedRow(int(Texts::Id::Size), createSizeLabel(item, this));
    if (PathUtils::isFollowableLink(info))
        addLinkTargetRow(item, linkTargetEditable);

    auto* modifiedLabel = plainLineLabel(QString(), this);
    const qint64 timestamp = info.timestamp;
    // The timestamp is a copy, so each refresh formats the same moment again and does not look at
    // the disk.
    const auto updateModified = [modifiedLabel, timestamp] {
        modifiedLabel->setText(CorePreferences::formatDateTime(TimeUtils::timestampToDateTime(timestamp), true));
    };
    // The label is the receiver, so these connections end with it and the callback cannot reach a
    // deleted label.
    QtUt::connect(&m_refreshTimer, &QTimer::timeout, modifiedLabel, updateModified);
    if (Preferences* preferences = Preferences::instance())
        QtUt::connect(preferences, &Preferences::changed, modifiedLabel, updateModified);
    Translator::install(modifiedLabel, updateModified);
    addTranslatedRow(int(Texts::Id::Modified), modifiedLabel);

    // A default QSize is -1 by -1 and adds no row; 0 by 0 would add one.
    if (item.dimensions.width() >= 0 && item.dimensions.height() >= 0)
        addTranslatedRow(int(Texts::Id::Dimensions), createDimensionsLabel(item.dimensions, this));
    if (info.isRealDir() && showFolderContent)
        addContentWidgets();
    addAttributesWidget(item.attributes);
    addOwnerWidget(item.owner);
    addGroupWidget(item.group);
    loadThumbnail();
}

// Describes a selection: rows of single items give way to a summary, and attributes, owner and
// group appear only where the helpers return a non-empty common value.
ItemInfoWidget::ItemInfoWidget(const PathInfos& infos, QWidget* parent)
    : QWidget(parent)
{
    if (infos.isEmpty())
        return;
    m_infos = infos;
    initialize();
    // Covers the selected items themselves. If its status is not Complete, the content rows show
    // "not available" instead of sums.
    m_itemsContentInfo = DirContentUtils::getContentInfo(infos);

    auto* items =
        new ElidedLabel(FileNameCodec::displayText(DirContentUtils::formatDirContent(m_itemsContentInfo, infos)), this);
    auto* itemsTitle = new FormLabel(this);
    Translator::install(itemsTitle, [itemsTitle] { itemsTitle->setText(tr("Items")); });
    m_formLayout->addRow(itemsTitle, items);

    addContentWidgets();
    addAttributesWidget(AttributeUtils::commonAttributes(infos));
    QString owner;
    QString group;
    AttributeUtils::commonOwnerAndGroup(infos, owner, group);
    addOwnerWidget(owner);
    addGroupWidget(group);

    const double dpr = devicePixelRatioF();
    // loadThumbnail() handles a single item only, so the picture for several is set here. The size
    // is in device pixels: a height of 100, a scale of 0.5 and a pixel ratio of 2 give 100.
    const int size = int(Preferences::thumbnailHeight() * Preferences::thumbnailScale() * dpr);
    m_thumbnailLabel->setPixmap(IconProvider::getSystemMultiIcon(size, dpr));
}

ItemInfoWidget::~ItemInfoWidget()
{
    // The worker checks the request between items; members die only after.
    m_contentThread.requestInterruption();
    m_contentThread.quit();
    m_contentThread.wait();
    // Its deferred deletion never runs on a thread that has ended.
    delete m_worker.data();
}

// Works from the stored path, not from the label's present text, so calling it twice gives the
// same result. A drive has neither label, and a selection is turned away by the size check.
void ItemInfoWidget::writeOutPath()
{
    if (m_infos.size() != 1)
        return;
    const Path& path = m_infos.first().path;
    if (m_nameLabel)
        m_nameLabel->setText(FileNameCodec::writtenOutText(path.name()));
    if (m_locationLabel)
        m_locationLabel->setText(FileNameCodec::writtenOutText(path.parent().toFormattedPath()));
}

// Must run once before any row is added, as it creates m_formLayout and m_thumbnailLabel. The
// timer starts here too, but has no effect until a row connects to it.
void ItemInfoWidget::initialize()
{
    m_refreshTimer.setInterval(refreshIntervalMs);
    m_refreshTimer.start();

    m_formLayout = WidgetUtils::createFormLayout();
    auto* container = new QWidget(this);
    // With a fixed vertical policy the form keeps its natural height, so a taller dialog does not
    // pull the rows apart.
    container->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    container->setLayout(m_formLayout);

    m_thumbnailLabel = new QLabel(this);
    m_thumbnailLabel->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    m_thumbnailLabel->setAlignment(Qt::AlignCenter);

    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(Spacing::large());
    layout->addWidget(m_thumbnailLabel, 0, Qt::AlignTop);
    layout->addWidget(container, 1, Qt::AlignLeft | Qt::AlignTop);
}

void ItemInfoWidget::addRow(const QString& title, QWidget* field)
{
    m_formLayout->addRow(new FormLabel(title, this), field);
}

// For titles that follow the language: the id is kept and looked up again on each callback,
// whereas addRow() takes a finished string.
void ItemInfoWidget::addTranslatedRow(int textId, QWidget* field)
{
    auto* title = new FormLabel(this);
    Translator::install(title, [title, textId] { title->setText(text(textId)); });
    m_formLayout->addRow(title, field);
}

void ItemInfoWidget::addLinkTargetRow(const ItemInfo& info, bool editable)
{
    // The real target is kept apart from the label, which shows a display form and may therefore
    // differ from what has to be written to disk.
    m_linkTarget = info.linkTarget;
    m_linkTargetLabel = new ElidedLabel(FileNameCodec::displayText(m_linkTarget), this);
    if (!editable) {
        addTranslatedRow(int(Texts::Id::LinkTarget), m_linkTargetLabel);
        return;
    }
    m_linkTargetEdit = new LineEdit(this);
    m_linkTargetEdit->hide();
    // Lets eventFilter() see Return and Escape before the edit does. The edit starts hidden, and
    // that hidden state is what later tells whether an edit is open.
    m_linkTargetEdit->installEventFilter(this);
    m_editLinkButton = new LinePushButton(text(int(Texts::Id::Edit)), this);
    QtUt::connect(m_editLinkButton.data(), &QPushButton::clicked, this, &ItemInfoWidget::editLink);
    // Label, edit and button share one field. addTranslatedRow() accepts a single widget, so this
    // row and its title are put together by hand.
    auto* row = new QHBoxLayout;
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    row->addWidget(m_linkTargetLabel);
    row->addWidget(m_linkTargetEdit);
    row->addWidget(m_editLinkButton);
    auto* title = new FormLabel(this);
    Translator::install(title, [title] { title->setText(text(int(Texts::Id::LinkTarget))); });
    m_formLayout->addRow(title, row);
}

void ItemInfoWidget::addContentWidgets()
{
    // Decides between two sets of titles. Two folders give Content, ContentSize and
    // ContentModified; a folder and a file give TotalSize and LastModified, with no content row.
    // Links do not count here, so a folder beside a link still passes as folders only.
    const bool foldersOnly = m_itemsContentInfo.dirs > 0 && m_itemsContentInfo.files == 0;
    if (foldersOnly) {
        m_contentLabel = plainLineLabel(QString(), this);
        addTranslatedRow(int(Texts::Id::Content), m_contentLabel);
    }
    m_contentSizeLabel = plainLineLabel(QString(), this);
    addTranslatedRow(int(foldersOnly ? Texts::Id::ContentSize : Texts::Id::TotalSize), m_contentSizeLabel);
    m_contentModifiedLabel = plainLineLabel(QString(), this);
    addTranslatedRow(int(foldersOnly ? Texts::Id::ContentModified : Texts::Id::LastModified), m_contentModifiedLabel);

    if (Preferences* preferences = Preferences::instance())
        QtUt::connect(preferences, &Preferences::changed, this, &ItemInfoWidget::updateFolderContentInfo);
    QtUt::connect(&m_refreshTimer, &QTimer::timeout, this, &ItemInfoWidget::updateFolderContentInfo);
    Translator::install(this, [this] { updateFolderContentInfo(); });

    // Without a folder there is nothing to count, and the items' own figures are already the final
    // ones.
    if (m_itemsContentInfo.dirs == 0)
        return;
    // Created without a parent, because QObject refuses to move an object that has one to another
    // thread.
    auto* worker = new ContentInfoWorker(m_infos);
    m_worker = worker;
    worker->moveToThread(&m_contentThread);
    QtUt::connect(worker, &ContentInfoWorker::progress, this, &ItemInfoWidget::onDirInfoCollected);
    // Starting the count from the started signal has the worker begin only once its thread is up;
    // a direct call here would run it on the GUI thread.
    QtUt::connect(&m_contentThread, &QThread::started, worker, &ContentInfoWorker::start);
    // Ends the thread's event loop when the count is done; without it the thread would idle on and
    // isCounting() would stay true.
    QtUt::connect(worker, &ContentInfoWorker::finished, &m_contentThread, &QThread::quit);
    // m_worker is a QPointer, so once this deletion has run, the delete in the destructor finds
    // null and does nothing.
    QtUt::connect(&m_contentThread, &QThread::finished, worker, &QObject::deleteLater);
    m_contentThread.start(QThread::InheritPriority);
}

void ItemInfoWidget::onDirInfoCollected(const DirContentInfo& info)
{
    // Each report replaces the one before, so it has to carry the running total and not an
    // increment: reports of 40 and then 90 files count as 90, not 130.
    m_collectedContentInfo = info;
    updateFolderContentInfo();
}

void ItemInfoWidget::updateFolderContentInfo()
{
    // One failure on either side blanks all the rows, as a partial sum would look like a complete
    // one.
    if (m_collectedContentInfo.status == DirContentInfo::Error
        || m_itemsContentInfo.status != DirContentInfo::Complete) {
        const QString notAvailable = text(int(Texts::Id::NotAvailable));
        for (LineLabel* label : {m_contentLabel.data(), m_contentSizeLabel.data(), m_contentModifiedLabel.data()}) {
            if (label)
                label->setText(notAvailable);
        }
        return;
    }
    // Summed into a copy. This method runs again on every tick and report, and adding to the
    // member would count the content anew each time.
    DirContentInfo total = m_itemsContentInfo;
    total.add(m_collectedContentInfo);
    // This label exists only for a selection of folders, hence the check; the other two are
    // guarded in the same way.
    if (m_contentLabel)
        m_contentLabel->setText(DirContentUtils::formatDirContent(total.dirs, total.files, total.symlinks, QString()));
    if (m_contentSizeLabel)
        m_contentSizeLabel->setText(CorePreferences::formatSizeFull(total.totalSize));
    if (m_contentModifiedLabel)
        m_contentModifiedLabel->setText(CorePreferences::formatTimestamp(total.latestTime, true));
}

// An empty string means no row at all. updatePermissions() depends on this label, so without the
// row it has nothing to update.
void ItemInfoWidget::addAttributesWidget(const QString& attributes)
{
    if (attributes.isEmpty())
        return;
    m_attributesLabel = plainLineLabel(attributes, this);
    m_attributesLabel->setTextInteractionFlags(Qt::TextSelectableByMouse);
    addTranslatedRow(int(Texts::Id::Permissions), m_attributesLabel);
}

void ItemInfoWidget::addOwnerWidget(const QString& owner)
{
    if (!owner.isEmpty())
        addTranslatedRow(int(Texts::Id::Owner), plainLineLabel(owner, this));
}

void ItemInfoWidget::addGroupWidget(const QString& group)
{
    if (!group.isEmpty())
        addTranslatedRow(int(Texts::Id::Group), plainLineLabel(group, this));
}

// Picks the picture for a single item: a real thumbnail for a file type that provides one,
// otherwise a system icon.
void ItemInfoWidget::loadThumbnail()
{
    if (m_infos.size() != 1 || !m_thumbnailLabel)
        return;
    const PathInfo& item = m_infos.first();
    const double dpr = devicePixelRatioF();
    if (item.path.isFile() && Preferences::providesThumbnail(item.path) && ThumbnailProvider::instance()) {
        const QSize size(Preferences::thumbnailWidth(), Preferences::thumbnailHeight());
        m_thumbnailLabel->setFixedSize(size);
        // Connected before the request, so that no signal following it is missed.
        QtUt::connect(ThumbnailProvider::instance(), &ThumbnailProvider::thumbnailReady, this,
                      &ItemInfoWidget::onThumbnailReady);
        // The label is sized in logical pixels, the picture in device pixels: 160 by 120 at a
        // ratio of 1.5 requests 240 by 180. What the call returns is shown at once, and
        // onThumbnailReady() may replace it later.
        const QSize devicePixels(qRound(size.width() * dpr), qRound(size.height() * dpr));
        m_thumbnailLabel->setPixmap(ThumbnailProvider::getThumbnailAsync(item, devicePixels, dpr, QPixmap(), false));
        return;
    }
    const int size = int(Preferences::thumbnailHeight() * Preferences::thumbnailScale() * dpr);
    QPixmap pixmap;
    // For an item inside an archive the first lookup is skipped, so the pixmap stays null and the
    // simple icon below is used. The same fallback serves a lookup that yields nothing.
    if (!item.path.isArchived())
        pixmap = IconProvider::loadSystemIcon(item, size, dpr);
    if (pixmap.isNull())
        pixmap = IconProvider::getSimpleSystemIconPixmap(item, size, dpr);
    m_thumbnailLabel->setPixmap(pixmap);
}

// The provider is shared and announces thumbnails of other items too, so only one that equals this
// widget's single item is taken.
void ItemInfoWidget::onThumbnailReady(const PathInfo& info, const QPixmap& pixmap, const QSize&)
{
    if (m_infos.size() == 1 && info == m_infos.first() && m_thumbnailLabel)
        m_thumbnailLabel->setPixmap(pixmap);
}

// Returning true consumes the key. Otherwise Return would go on to the dialog and press its
// default button, and Escape would reject the dialog, when the user meant only the edit. With a
// modifier such as Ctrl the key passes through.
bool ItemInfoWidget::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_linkTargetEdit && event->type() == QEvent::KeyPress) {
        const auto* keyEvent = static_cast<QKeyEvent*>(event);
        // The keypad's Enter carries the keypad flag and nothing else.
        if ((keyEvent->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier) {
            switch (keyEvent->key()) {
            case Qt::Key_Return:
            case Qt::Key_Enter:
                saveLinkEdit();
                return true;
            case Qt::Key_Escape:
                cancelLinkEdit();
                return true;
            default:
                break;
            }
        }
    }
    return QWidget::eventFilter(watched, event);
}

// The three widgets exist together only in an editable link row; in any other case there is
// nothing to open.
void ItemInfoWidget::editLink()
{
    if (!m_linkTargetEdit || !m_linkTargetLabel || !m_editLinkButton)
        return;
    m_linkTargetLabel->hide();
    m_editLinkButton->hide();
    // The target itself: what is edited is written back.
    m_linkTargetEdit->setText(m_linkTarget);
    m_linkTargetEdit->show();
    m_linkTargetEdit->setFocus();
}

// Puts the row back to its resting state and drops the typed text. saveLinkEdit() ends with it as
// well, after a success and a failure alike.
void ItemInfoWidget::cancelLinkEdit()
{
    if (m_linkTargetEdit)
        m_linkTargetEdit->hide();
    if (m_linkTargetLabel)
        m_linkTargetLabel->show();
    if (m_editLinkButton)
        m_editLinkButton->show();
}

bool ItemInfoWidget::saveLinkEdit()
{
    // No open edit counts as success. isHidden() reflects the explicit hide(), so an edit whose
    // surrounding dialog is merely not shown still counts as open.
    if (!m_linkTargetEdit || m_linkTargetEdit->isHidden() || !m_linkTargetLabel)
        return true;
    // Left as it was, it stays as it was, blanks at its ends and all.
    const QString edited = m_linkTargetEdit->text();
    // A target stored as "a " and left alone stays "a ", while typing " b " saves "b". Blanks
    // added around an otherwise equal "a" are trimmed off again, so the link is not replaced.
    const QString newTarget = edited == m_linkTarget ? edited : edited.trimmed();
    bool saved = true;
    if (newTarget != m_linkTarget) {
        // The edit exists only when the single-item constructor added a link row, so first() has
        // an item here. The stored target and the label change only after the disk has, which
        // keeps them in step when replacing fails.
        saved = FileSystem::replaceSymLink(m_infos.first().path, newTarget);
        if (saved) {
            m_linkTarget = newTarget;
            m_linkTargetLabel->setText(FileNameCodec::displayText(newTarget));
        } else {
            WidgetUtils::warning(this, tr("Updating link target failed."));
        }
    }
    cancelLinkEdit();
    return saved;
}

void ItemInfoWidget::updatePermissions()
{
    if (!m_attributesLabel || m_infos.isEmpty())
        return;
    // Freshly read infos go into a local list; m_infos keeps the old ones, against which
    // onThumbnailReady() compares.
    PathInfos current;
    for (const PathInfo& info : std::as_const(m_infos))
        current.append(FileSystem::getPathInfo(info.path));
    // One item gets the long form, several only what they have in common.
    m_attributesLabel->setText(current.size() == 1 ? CorePreferences::formatAttributesLong(current.first())
                                                   : AttributeUtils::commonAttributes(current));
}

}
