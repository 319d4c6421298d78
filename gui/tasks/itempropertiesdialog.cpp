/*
 * Builds the tabs of the properties dialog and carries their input to the disk. Permissions flow
 * in a circle: initialize() reads the modes of the items and fills both permission pages, a user's
 * choice calls updateAllItemPermissions(), which applies the visible page to one item after
 * another, and then initialize() reads everything again. Filling the widgets must not look like a
 * choice, so the combo boxes are blocked meanwhile and the check boxes report only clicks.
 * Checksums run in threads of their own; m_checksumStates decides whether one may start, and each
 * result also answers a pending verification.
 */
#include "gui/tasks/itempropertiesdialog.h"

#include "core/include/cpputils/qtut.h"
#include "core/paths/attributeutils.h"
#include "core/paths/checksumthread.h"
#include "core/paths/filesystem.h"
#include "core/paths/texts.h"
#include "core/services/translator.h"
#include "core/tasks/coreobjects.h"
#include "gui/foundation/actionbutton.h"
#include "gui/foundation/checkbox.h"
#include "gui/foundation/elidedlabel.h"
#include "gui/foundation/formlabel.h"
#include "gui/foundation/formwidget.h"
#include "gui/foundation/linecombobox.h"
#include "gui/foundation/lineedit.h"
#include "gui/foundation/linelabel.h"
#include "gui/foundation/linepushbutton.h"
#include "gui/foundation/pushbutton.h"
#include "gui/foundation/spacing.h"
#include "gui/foundation/widgetutils.h"
#include "gui/foundation/windowsizepersistor.h"
#include "gui/tasks/iteminfowidget.h"

#include <QApplication>
#include <QClipboard>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QSettings>
#include <QStackedWidget>
#include <QTabWidget>
#include <QTimer>
#include <QVBoxLayout>

namespace OB {

namespace {

const QString pageIndexSettingsKey = QStringLiteral("ItemPropertiesDialog/ActivePageIndex");

// The values double as indexes of the entries that setupComboBox() adds, so both must keep the
// same order. Varying has an entry only while the items differ.
enum Access { NoAccess = 0, ViewOnly = 1, ViewAndModify = 2, Varying = 3 };

// Indexes in m_permissionsStack; they hold because the constructor adds the simplified page first.
constexpr int simplifiedPage = 0;
constexpr int advancedPage = 1;

// POSIX bits: read, write and execute of owner, group and others.
int readBit(int who)
{
    // The owner, who = 0, shifts by 6 and gives 0400; the group gives 040 and the others 04.
    return 04 << (3 * (2 - who));
}

int writeBit(int who)
{
    return 02 << (3 * (2 - who));
}

int executeBit(int who)
{
    return 01 << (3 * (2 - who));
}

// The bit may be a mask of several bits: setting 0111 in 0644 gives 0755.
void setBit(int& bits, int bit, bool on)
{
    if (on)
        bits |= bit;
    else
        bits &= ~bit;
}

// A box the user clicks goes from any state to checked or unchecked; it
// offers the mixed state only while the items differ.
void setBoxState(CheckBox* box, Qt::CheckState state)
{
    // QCheckBox turns the third state on by itself when it is set to partially checked, but not
    // off again; without this line a box that was mixed once would keep offering the mixed state.
    box->setTristate(state == Qt::PartiallyChecked);
    box->setCheckState(state);
}

QHBoxLayout* createBottomRow(QWidget* button)
{
    auto* row = new QHBoxLayout;
    row->setContentsMargins(0, 0, 0, 0);
    row->addStretch();
    row->addWidget(button);
    return row;
}

}

ItemPropertiesDialog::ItemPropertiesDialog(const PathInfos& infos, QWidget* parent)
    : BaseDialog(QStringLiteral("properties"), parent)
    , m_infos(infos)
{
    setDialogTitle(QStringLiteral("%1 - %2").arg(QCoreApplication::applicationName(),
                                                 Texts::get(Texts::Id::Properties)));
    // Must run before the pages are created: their row titles come from ownerLabel() and
    // groupLabel(), which read these two strings.
    AttributeUtils::commonOwnerAndGroup(m_infos, m_owner, m_group);

    m_tabWidget = new QTabWidget(this);
    m_tabWidget->setFocusPolicy(Qt::StrongFocus);

    auto* overview = new QWidget(m_tabWidget);
    auto* overviewLayout = new QVBoxLayout(overview);
    if (m_infos.size() == 1)
        m_itemInfoWidget = new ItemInfoWidget(m_infos.first(), true, true, true, overview);
    else
        m_itemInfoWidget = new ItemInfoWidget(m_infos, overview);
    overviewLayout->addWidget(m_itemInfoWidget);
    overviewLayout->addStretch();
    m_tabWidget->addTab(overview, tr("Overview"));

    auto* permissions = new QWidget(m_tabWidget);
    auto* permissionsLayout = new QVBoxLayout(permissions);
    m_permissionsStack = new QStackedWidget(permissions);
    m_permissionsStack->setObjectName(QStringLiteral("permissionsStack"));
    m_permissionsStack->addWidget(createSimplifiedPage());
    m_permissionsStack->addWidget(createAdvancedPage());
    permissionsLayout->addWidget(m_permissionsStack);
    m_tabWidget->addTab(permissions, tr("Permissions"));

    // In a dialog without this tab m_verifyEdit and the checksum labels and buttons stay null.
    if (m_infos.size() == 1 && m_infos.first().path.isFile())
        m_tabWidget->addTab(createChecksumsPage(), tr("Checksums"));

    layout()->addWidget(m_tabWidget);
    auto* bottomRow = new QHBoxLayout;
    bottomRow->setContentsMargins(0, 0, 0, 0);
    if (ActionButton* help = WidgetUtils::createHelpActionButton(this))
        bottomRow->addWidget(help);
    auto* buttonBox = new QDialogButtonBox(this);
    auto* closeButton = new PushButton(Texts::get(Texts::Id::Close), buttonBox);
    closeButton->setAutoDefault(false);
    // The accept role leads Close through accept(), which may keep the dialog open.
    buttonBox->addButton(closeButton, QDialogButtonBox::AcceptRole);
    QtUt::connect(buttonBox, &QDialogButtonBox::accepted, this, &ItemPropertiesDialog::accept);
    bottomRow->addWidget(buttonBox);
    layout()->addLayout(bottomRow);

    initialize();

    // Connected after the tabs are in place: adding the first tab makes it current, and an earlier
    // connection would overwrite the stored index with 0 before showEvent() reads it.
    QtUt::connect(m_tabWidget, &QTabWidget::currentChanged, this,
                  [](int index) { CoreObjects::settings()->setValue(pageIndexSettingsKey, index); });
    closeButton->setDefault(true);
    closeButton->setFocus();
    WindowSizePersistor::watchWidth(this, 0.3);
}

// The threads are children of the dialog, but QObject deletes children only after the members of
// this class are gone, so they are deleted by hand first. A thread that is already gone has left a
// null pointer, and deleting null does nothing.
ItemPropertiesDialog::~ItemPropertiesDialog()
{
    // Each waits for the block in hand; none reports to a half-destroyed dialog.
    for (const QPointer<ChecksumThread>& thread : m_checksumThreads)
        delete thread.data();
}

// Each row stores its widgets under the index it stands for, so that the other methods can loop
// over all three. The combo boxes stay empty until initialize() fills them.
QWidget* ItemPropertiesDialog::createSimplifiedPage()
{
    auto* page = new QWidget(m_permissionsStack);
    auto* layout = new QVBoxLayout(page);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* form = new FormWidget(page);
    const QString titles[3] = {ownerLabel(), groupLabel(), tr("Other")};
    for (int who = owner; who <= others; ++who) {
        m_simpleRowLabels[who] = new FormLabel(titles[who], form);
        m_accessCombos[who] = new LineComboBox(form);
        m_accessCombos[who]->setObjectName(QStringLiteral("accessCombo%1").arg(who));
        form->addRow(m_simpleRowLabels[who], m_accessCombos[who]);
        QtUt::connect(m_accessCombos[who], &QComboBox::currentIndexChanged, this,
                      &ItemPropertiesDialog::updateAllItemPermissions);
    }
    m_executableBox = new CheckBox(form);
    m_executableBox->setObjectName(QStringLiteral("executableBox"));
    form->addRow(new FormLabel(tr("Executable"), form), m_executableBox);
    QtUt::connect(m_executableBox, &QCheckBox::clicked, this, &ItemPropertiesDialog::updateAllItemPermissions);
    layout->addWidget(form);
    layout->addStretch();
    auto* advancedButton = new PushButton(tr("Advanced"), page);
    QtUt::connect(advancedButton, &QPushButton::clicked, this, &ItemPropertiesDialog::goToAdvancedPage);
    layout->addLayout(createBottomRow(advancedButton));
    return page;
}

QWidget* ItemPropertiesDialog::createAdvancedPage()
{
    auto* page = new QWidget(m_permissionsStack);
    auto* layout = new QVBoxLayout(page);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* grid = new QGridLayout;
    const QString columns[3] = {tr("Read"), tr("Write"), tr("Execute")};
    for (int column = 0; column < 3; ++column) {
        m_columnLabels[column] = new LineLabel(columns[column], page);
        grid->addWidget(m_columnLabels[column], 0, column + 1, Qt::AlignCenter);
    }
    const QString titles[3] = {ownerLabel(), groupLabel(), tr("Other")};
    for (int who = owner; who <= others; ++who) {
        m_advancedRowLabels[who] = new FormLabel(titles[who], page);
        grid->addWidget(m_advancedRowLabels[who], who + 1, 0);
        // Addresses of the members, so that one loop can create each box and store it in its
        // array; the order must match the column titles.
        CheckBox** boxes[3] = {&m_readBoxes[who], &m_writeBoxes[who], &m_executeBoxes[who]};
        for (int column = 0; column < 3; ++column) {
            *boxes[column] = new CheckBox(page);
            (*boxes[column])->setObjectName(QStringLiteral("permissionBox%1%2").arg(who).arg(column));
            grid->addWidget(*boxes[column], who + 1, column + 1, Qt::AlignCenter);
            QtUt::connect(*boxes[column], &QCheckBox::clicked, this,
                          &ItemPropertiesDialog::updateAllItemPermissions);
        }
    }
    layout->addLayout(grid);
    layout->addStretch();
    m_simplifiedButton = new PushButton(tr("Simplified"), page);
    m_simplifiedButton->setObjectName(QStringLiteral("simplifiedButton"));
    QtUt::connect(m_simplifiedButton, &QPushButton::clicked, this, &ItemPropertiesDialog::goToSimplifiedPage);
    layout->addLayout(createBottomRow(m_simplifiedButton));
    return page;
}

QWidget* ItemPropertiesDialog::createChecksumsPage()
{
    auto* page = new QWidget(m_tabWidget);
    auto* layout = new QVBoxLayout(page);
    auto* form = new FormWidget(page);
    for (int algorithm = 0; algorithm < 3; ++algorithm)
        addChecksumRow(form, algorithm);

    m_verifyEdit = new LineEdit(form);
    m_verifyEdit->setObjectName(QStringLiteral("verifyEdit"));
    auto* pasteButton = new LinePushButton(form);
    auto* verifyRow = new QHBoxLayout;
    verifyRow->setContentsMargins(0, 0, 0, 0);
    verifyRow->setSpacing(Spacing::normal());
    verifyRow->addWidget(m_verifyEdit);
    verifyRow->addWidget(pasteButton);
    auto* verifyTitle = new FormLabel(form);
    form->addRow(verifyTitle, verifyRow);
    m_verifyResultLabel = new LineLabel(form);
    m_verifyResultLabel->setObjectName(QStringLiteral("verifyResultLabel"));
    m_verifyResultLabel->setTextFormat(Qt::PlainText);
    form->addRow(new QWidget(form), m_verifyResultLabel);
    Translator::install(verifyTitle, [verifyTitle, pasteButton] {
        verifyTitle->setText(tr("Verify"));
        pasteButton->setText(Texts::get(Texts::Id::Paste));
    });
    QtUt::connect(m_verifyEdit, &QLineEdit::textChanged, this, &ItemPropertiesDialog::verifyChecksum);
    QtUt::connect(pasteButton, &QPushButton::clicked, this, [this] {
        // Clearing first makes the pasted text replace the old one instead of joining it. It also
        // removes the old result, even if the clipboard has no text to paste.
        m_verifyEdit->clear();
        m_verifyEdit->paste();
    });

    layout->addWidget(form);
    layout->addStretch();
    return page;
}

// A row starts with only its Calculate button visible. calculateChecksum() swaps that for the
// label, and onChecksumThreadFinished() brings up Copy on success or Calculate again on failure.
void ItemPropertiesDialog::addChecksumRow(FormWidget* form, int algorithm)
{
    auto* label = new ElidedLabel(form);
    label->hide();
    auto* calculate = new LinePushButton(form);
    auto* copy = new LinePushButton(form);
    copy->hide();
    label->setObjectName(QStringLiteral("checksumLabel%1").arg(algorithm));
    calculate->setObjectName(QStringLiteral("calculateButton%1").arg(algorithm));
    copy->setObjectName(QStringLiteral("copyButton%1").arg(algorithm));
    m_checksumLabels[algorithm] = label;
    m_calculateButtons[algorithm] = calculate;
    m_copyButtons[algorithm] = copy;
    auto* row = new QHBoxLayout;
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(Spacing::normal());
    row->addWidget(label);
    row->addWidget(calculate);
    row->addStretch();
    row->addWidget(copy);
    form->addRow(checksumName(algorithm), row);
    Translator::install(calculate, [calculate, copy] {
        calculate->setText(tr("Calculate"));
        copy->setText(Texts::get(Texts::Id::Copy));
    });
    QtUt::connect(calculate, &QPushButton::clicked, this, [this, algorithm] { calculateChecksum(algorithm); });
    QtUt::connect(copy, &QPushButton::clicked, this,
                  [this, algorithm] { QApplication::clipboard()->setText(m_checksums[algorithm]); });
}

QString ItemPropertiesDialog::checksumName(int algorithm)
{
    switch (algorithm) {
    case ChecksumThread::Sha1:
        return QStringLiteral("SHA1");
    case ChecksumThread::Sha256:
        return QStringLiteral("SHA256");
    default:
        return QStringLiteral("MD5");
    }
}

void ItemPropertiesDialog::accept()
{
    // When saveLinkEdit() returns false the dialog stays open. Permissions need nothing here, as
    // each change was written when it was made.
    if (m_itemInfoWidget->saveLinkEdit())
        BaseDialog::accept();
}

void ItemPropertiesDialog::showEvent(QShowEvent* event)
{
    const int index = CoreObjects::settings()->value(pageIndexSettingsKey, 0).toInt();
    // The stored index may come from a dialog with more tabs: 2, the checksums, is out of range
    // for several items, which have two tabs, and the current tab then stays.
    if (index >= 0 && index < m_tabWidget->count())
        m_tabWidget->setCurrentIndex(index);
    BaseDialog::showEvent(event);
}

QString ItemPropertiesDialog::ownerLabel() const
{
    return m_owner.isEmpty() ? Texts::get(Texts::Id::Owner)
                             : QStringLiteral("%1 (%2)").arg(Texts::get(Texts::Id::Owner), m_owner);
}

QString ItemPropertiesDialog::groupLabel() const
{
    return m_group.isEmpty() ? Texts::get(Texts::Id::Group)
                             : QStringLiteral("%1 (%2)").arg(Texts::get(Texts::Id::Group), m_group);
}

// --- Permissions ---

Qt::CheckState ItemPropertiesDialog::testPermissionFlag(const QList<int>& modes, int bit)
{
    // Counts the items that have the bit. For the modes 0644 and 0600, the bit 0400 is found twice
    // and gives checked, 040 once and gives partially checked, 01 not at all and gives unchecked.
    int count = 0;
    for (const int mode : modes) {
        if (mode & bit)
            ++count;
    }
    if (count == modes.size())
        return Qt::Checked;
    return count == 0 ? Qt::Unchecked : Qt::PartiallyChecked;
}

// Reads the modes from the disk rather than from m_infos, so that after a change, even a failed
// one, the widgets show what the items really have. Both pages are filled, whichever is visible;
// this is why goToSimplifiedPage() has nothing to copy.
void ItemPropertiesDialog::initialize()
{
    QList<int> modes;
    // permissionBits() gives a negative number when it fails; without qMax() a value such as -1
    // would have all bits set and show as full access.
    for (const PathInfo& info : std::as_const(m_infos))
        modes.append(qMax(0, FileSystem::permissionBits(info.path)));
    for (int who = owner; who <= others; ++who) {
        m_readStates[who] = testPermissionFlag(modes, readBit(who));
        m_writeStates[who] = testPermissionFlag(modes, writeBit(who));
        m_executeStates[who] = testPermissionFlag(modes, executeBit(who));
        setupComboBox(m_accessCombos[who], m_readStates[who], m_writeStates[who]);
        setBoxState(m_readBoxes[who], m_readStates[who]);
        setBoxState(m_writeBoxes[who], m_writeStates[who]);
        setBoxState(m_executeBoxes[who], m_executeStates[who]);
    }
    const bool allExecutable = m_executeStates[owner] == Qt::Checked && m_executeStates[group] == Qt::Checked
        && m_executeStates[others] == Qt::Checked;
    const bool noneExecutable = m_executeStates[owner] == Qt::Unchecked && m_executeStates[group] == Qt::Unchecked
        && m_executeStates[others] == Qt::Unchecked;
    setBoxState(m_executableBox,
                allExecutable ? Qt::Checked : (noneExecutable ? Qt::Unchecked : Qt::PartiallyChecked));

    // The simplified page can show the modes only if the execute states are alike for owner, group
    // and others, and each of them has read and write alike or read without write. 0644 passes.
    // 0754 fails, as the others lack execute; 0644 together with 0600 fails, as group read is
    // mixed while group write is off.
    bool representable = allExecutable || noneExecutable
        || (m_executeStates[owner] == m_executeStates[group] && m_executeStates[group] == m_executeStates[others]);
    for (int who = owner; who <= others; ++who) {
        representable = representable
            && (m_readStates[who] == m_writeStates[who]
                || (m_readStates[who] == Qt::Checked && m_writeStates[who] == Qt::Unchecked));
    }
    m_simplifiedButton->setEnabled(representable);
    // Leaves the simplified page when it can no longer show the modes. There is no automatic way
    // back: the user returns with the button.
    if (!representable && m_permissionsStack->currentIndex() == simplifiedPage)
        m_permissionsStack->setCurrentIndex(advancedPage);
}

void ItemPropertiesDialog::setupComboBox(LineComboBox* combo, Qt::CheckState read, Qt::CheckState write)
{
    // Without the blocker, clear() and setCurrentIndex() would call updateAllItemPermissions(),
    // which writes a half-filled page and gets back here through initialize().
    const QSignalBlocker blocker(combo);
    combo->clear();
    combo->addItems({tr("None"), tr("View only"), tr("View and modify")});
    if (read == Qt::PartiallyChecked || write == Qt::PartiallyChecked) {
        combo->addItem(tr("Varying (no change)"));
        combo->setCurrentIndex(Varying);
    } else if (read == Qt::Unchecked) {
        // Write without read, as in 0200, ends up here too; initialize() then finds the modes not
        // representable and shows the advanced page.
        combo->setCurrentIndex(NoAccess);
    } else {
        combo->setCurrentIndex(write == Qt::Checked ? ViewAndModify : ViewOnly);
    }
}

// Changes only the bits that the visible page settles and leaves the others as this item has them.
// Returns false when the mode cannot be read or written, or reads back differently.
bool ItemPropertiesDialog::updateItemPermissions(const Path& path)
{
    const int current = FileSystem::permissionBits(path);
    if (current < 0)
        return false;
    // Only the nine permission bits take part; set-user-id, set-group-id and sticky stay out of
    // the comparison at the end.
    int bits = current & 0777;
    if (m_permissionsStack->currentIndex() == advancedPage) {
        for (int who = owner; who <= others; ++who) {
            const std::pair<CheckBox*, int> boxes[3] = {
                {m_readBoxes[who], readBit(who)}, {m_writeBoxes[who], writeBit(who)}, {m_executeBoxes[who], executeBit(who)}};
            for (const auto& [box, bit] : boxes) {
                // A mixed box means no decision, so each item keeps its own bit: with 0644 and
                // 0600, checking read for others gives 0644 and 0604, and group read still
                // differs.
                if (box->checkState() != Qt::PartiallyChecked)
                    setBit(bits, bit, box->checkState() == Qt::Checked);
            }
        }
    } else {
        for (int who = owner; who <= others; ++who) {
            switch (m_accessCombos[who]->currentIndex()) {
            case NoAccess:
                // The combo boxes leave execute alone: None for the group turns 0755 into 0715.
                setBit(bits, readBit(who) | writeBit(who), false);
                break;
            case ViewOnly:
                setBit(bits, writeBit(who), false);
                setBit(bits, readBit(who), true);
                break;
            case ViewAndModify:
                setBit(bits, readBit(who) | writeBit(who), true);
                break;
            default:
                break;
            }
        }
        if (m_executableBox->checkState() != Qt::PartiallyChecked)
            setBit(bits, 0111, m_executableBox->checkState() == Qt::Checked);
    }
    if (!FileSystem::setPermissionBits(path, bits))
        return false;
    // Only what was asked for counts: the kernel may drop set-group-id by itself.
    const int written = FileSystem::permissionBits(path);
    return written >= 0 && (written & 0777) == bits;
}

void ItemPropertiesDialog::updateAllItemPermissions()
{
    // The first failure ends the loop, so there is one warning at most; the items before it keep
    // their new modes.
    for (const PathInfo& info : std::as_const(m_infos)) {
        if (!updateItemPermissions(info.path)) {
            WidgetUtils::warning(this, tr("Updating permissions failed."));
            break;
        }
    }
    // Needed after a failure as well, since some items may have changed and the widgets still show
    // the choice that failed.
    initialize();
    m_itemInfoWidget->updatePermissions();
}

void ItemPropertiesDialog::goToAdvancedPage()
{
    // Carries the choices over to the boxes without writing anything. A varying row is skipped, so
    // its boxes keep what initialize() found.
    for (int who = owner; who <= others; ++who) {
        const int access = m_accessCombos[who]->currentIndex();
        if (access == Varying)
            continue;
        setBoxState(m_readBoxes[who], access == NoAccess ? Qt::Unchecked : Qt::Checked);
        setBoxState(m_writeBoxes[who], access == ViewAndModify ? Qt::Checked : Qt::Unchecked);
    }
    if (m_executableBox->checkState() != Qt::PartiallyChecked) {
        for (CheckBox* box : m_executeBoxes)
            setBoxState(box, m_executableBox->checkState());
    }
    m_permissionsStack->setCurrentIndex(advancedPage);
}

void ItemPropertiesDialog::goToSimplifiedPage()
{
    if (m_simplifiedButton->isEnabled())
        m_permissionsStack->setCurrentIndex(simplifiedPage);
}

// --- Checksums ---

void ItemPropertiesDialog::calculateChecksum(int algorithm)
{
    // Idle and Failed pass, so a failed calculation can be repeated. The state changes before the
    // thread starts, so a second request, from the button or the verify field, stops here.
    if (m_checksumStates[algorithm] == ChecksumState::Calculating || m_checksumStates[algorithm] == ChecksumState::Done)
        return;
    m_checksumStates[algorithm] = ChecksumState::Calculating;
    ElidedLabel* label = m_checksumLabels[algorithm];
    m_calculateButtons[algorithm]->hide();
    m_copyButtons[algorithm]->hide();
    label->setText(QString());
    label->show();

    auto* thread = new ChecksumThread(algorithm, m_infos.first().path, this);
    m_checksumThreads[algorithm] = thread;
    auto* timer = new QTimer(this);
    timer->setInterval(500);
    // The length of the text is the counter: no dots, then 1 up to 5, then (5 + 1) % 6 = 0 again,
    // a round of 3 seconds.
    QtUt::connect(timer, &QTimer::timeout, label,
                  [label] { label->setText(QString((label->text().size() + 1) % 6, QLatin1Char('.'))); });
    QtUt::connect(thread, &ChecksumThread::calculated, this, &ItemPropertiesDialog::onChecksumThreadFinished);
    // Stopping the timer ends the dots, which would otherwise go on writing over the result. Both
    // objects belong to the dialog but are removed now, so that repeated attempts do not pile up.
    QtUt::connect(thread, &QThread::finished, timer, [timer, thread] {
        timer->stop();
        timer->deleteLater();
        thread->deleteLater();
    });
    thread->start(QThread::InheritPriority);
    timer->start();
}

void ItemPropertiesDialog::onChecksumThreadFinished(int algorithm, const QString& checksum)
{
    algorithm = validAlgorithm(algorithm);
    m_checksums[algorithm] = checksum;
    ElidedLabel* label = m_checksumLabels[algorithm];
    if (checksum.isEmpty()) {
        // Never calculated again by itself: the user may try once more.
        m_checksumStates[algorithm] = ChecksumState::Failed;
        label->setText(tr("The checksum cannot be calculated."));
        m_calculateButtons[algorithm]->show();
    } else {
        m_checksumStates[algorithm] = ChecksumState::Done;
        label->setText(checksum);
        m_copyButtons[algorithm]->show();
    }
    label->show();
    // The verify field may be waiting for this checksum, so its text is judged again now that the
    // state has changed.
    verifyChecksum();
}

void ItemPropertiesDialog::verifyChecksum()
{
    if (!m_verifyEdit)
        return;
    const QString text = m_verifyEdit->text();
    if (text.isEmpty()) {
        m_verifyResultLabel->clear();
        return;
    }
    // The length picks the algorithm, with four bits to a hexadecimal digit: MD5 has 128 bits and
    // so 32 digits, SHA-1 has 160 and 40, SHA-256 has 256 and 64. Wrong characters are not noticed
    // here; such text fails the comparison later.
    switch (text.size()) {
    case 32:
        doVerifyChecksum(ChecksumThread::Md5);
        break;
    case 40:
        doVerifyChecksum(ChecksumThread::Sha1);
        break;
    case 64:
        doVerifyChecksum(ChecksumThread::Sha256);
        break;
    default:
        m_verifyResultLabel->setText(tr("Invalid format"));
        break;
    }
}

void ItemPropertiesDialog::doVerifyChecksum(int algorithm)
{
    const QString name = checksumName(algorithm);
    switch (m_checksumStates[algorithm]) {
    case ChecksumState::Idle:
        calculateChecksum(algorithm);
        Q_FALLTHROUGH();
    case ChecksumState::Calculating:
        // The answer comes when the calculation ends.
        m_verifyResultLabel->setText(tr("Calculating the %1 checksum...").arg(name));
        break;
    // No new attempt from here: onChecksumThreadFinished() calls verifyChecksum(), so a file that
    // keeps failing would be tried in an endless loop.
    case ChecksumState::Failed:
        m_verifyResultLabel->setText(tr("The %1 checksum cannot be calculated.").arg(name));
        break;
    case ChecksumState::Done:
        // Only the typed text is lowered, so upper-case input matches as long as the stored
        // checksum is in lower case.
        m_verifyResultLabel->setText(m_checksums[algorithm] == m_verifyEdit->text().toLower()
                                         ? tr("%1 verification successful").arg(name)
                                         : tr("%1 verification failed").arg(name));
        break;
    }
}

}
