/*
 * Builds one text from the paths or names of the items and puts it on the clipboard. getText reads
 * the choices straight from the controls and serves both the preview, which is cut short, and the
 * copy, which is complete. Every change of a control runs updatePreview, so what is shown follows
 * the choices. Those choices are stored on accept, but the preview's height is stored whenever the
 * dialog is hidden.
 */
#include "gui/operations/copypathdialog.h"

#include "core/paths/filenamecodec.h"
#include "core/paths/texts.h"
#include "core/services/history.h"
#include "core/tasks/coreobjects.h"
#include "cpputils/qtut.h"
#include "gui/foundation/actionbutton.h"
#include "gui/foundation/checkbox.h"
#include "gui/foundation/formlabel.h"
#include "gui/foundation/linecombobox.h"
#include "gui/foundation/linepushbutton.h"
#include "gui/foundation/pushbutton.h"
#include "gui/foundation/spacing.h"
#include "gui/foundation/widgetutils.h"
#include "gui/foundation/widthequalizer.h"
#include "gui/foundation/windowsizepersistor.h"

#include <QButtonGroup>
#include <QClipboard>
#include <QDialogButtonBox>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QHideEvent>
#include <QSettings>
#include <QTextBrowser>
#include <QVBoxLayout>

namespace OB {

namespace {

// The mode, item separator and enclosing are stored as numbers, so reordering the modes or the
// entries of either list changes what a stored value means.
const QString copyWhatKey = QStringLiteral("CopyPathDialog/CopyWhat");
const QString trailingSeparatorKey = QStringLiteral("CopyPathDialog/TrailingSeparator");
const QString itemSeparatorKey = QStringLiteral("CopyPathDialog/ItemSeparator");
const QString itemEnclosingKey = QStringLiteral("CopyPathDialog/ItemEnclosing");
const QString previewHeightKey = QStringLiteral("CopyPathDialog/PreviewHeight");

// Serve both as button ids in the mode group and as the stored values.
constexpr int pathMode = 0;
constexpr int nameMode = 1;
constexpr int previewItemCount = 100;
constexpr int defaultPreviewHeight = 50;
// From this index on, the entry's own text is the separator.
constexpr int firstLiteralSeparator = 4;

// Two spaces, as in the entries of the enclosing list: "(  )" splits into "(" and ")". An entry
// written with a single space would not split and would enclose nothing.
const QString enclosingSplitter = QStringLiteral("  ");

// A stored index that no longer names an entry falls back to the first one.
int storedIndex(const QString& key, int count)
{
    // A value that is not a number reads as 0. With six entries, 5 is kept while 6 and -1 give 0.
    const int index = CoreObjects::settings()->value(key, 0).toInt();
    return index >= 0 && index < count ? index : 0;
}

QHBoxLayout* pairLayout(QWidget* first, QWidget* second)
{
    auto* pair = new QHBoxLayout();
    pair->setContentsMargins(0, 0, 0, 0);
    pair->setSpacing(Spacing::small());
    pair->addWidget(first);
    pair->addWidget(second);
    return pair;
}

}

// Each control gets its stored value before its signal is connected. updatePreview needs all the
// controls and the preview itself, which do not exist yet at that point, so this order must be
// kept.
CopyPathDialog::CopyPathDialog(const Path& folder, const Paths& items, QWidget* parent)
    : Dialog(QStringLiteral("copy_path"), parent)
    , m_folder(folder)
    , m_items(items)
{
    setWindowTitle(Texts::get(Texts::Id::CopyPath));
    QSettings* settings = CoreObjects::settings();

    auto* equalizer = new WidthEqualizer(this);
    auto* pathButton = new LinePushButton(tr("Path"), this);
    auto* nameButton = new LinePushButton(tr("Name"), this);
    m_modeGroup = new QButtonGroup(this);
    m_modeGroup->setExclusive(true);
    for (auto [button, id] : {std::pair{pathButton, pathMode}, std::pair{nameButton, nameMode}}) {
        button->setCheckable(true);
        // Return copies, whichever control has the focus.
        button->setAutoDefault(false);
        button->setWidthEqualizer(equalizer);
        m_modeGroup->addButton(button, id);
    }
    // Only the two known modes are kept; anything else starts with paths.
    const int mode = settings->value(copyWhatKey, pathMode).toInt();
    (mode == nameMode ? nameButton : pathButton)->setChecked(true);
    // Sent for clicks by the user, not for setChecked above.
    QtUt::connect(m_modeGroup, &QButtonGroup::idClicked, this, &CopyPathDialog::updatePreview);

    m_trailingSeparatorLabel = new FormLabel(tr("Trailing separator"), this);
    m_trailingSeparatorBox = new CheckBox(this);
    m_trailingSeparatorBox->setToolTip(tr("Use trailing separator for folders"));
    m_trailingSeparatorBox->setChecked(settings->value(trailingSeparatorKey, false).toBool());
    QtUt::connect(m_trailingSeparatorBox, &QCheckBox::toggled, this, &CopyPathDialog::updatePreview);

    m_itemSeparatorLabel = new FormLabel(tr("Item separator"), this);
    m_itemSeparatorCombo = new LineComboBox(this);
    // The order is tied to the switch in getText: the first four entries are translated
    // descriptions with a fixed meaning, and those after them are used literally. New literal
    // separators go at the end.
    m_itemSeparatorCombo->addItems({tr("new line"), tr("space"), tr("tab"), tr("none"), QStringLiteral(", "),
                                    QStringLiteral("; ")});
    m_itemSeparatorCombo->setCurrentIndex(storedIndex(itemSeparatorKey, m_itemSeparatorCombo->count()));
    QtUt::connect(m_itemSeparatorCombo, &QComboBox::currentIndexChanged, this, &CopyPathDialog::updatePreview);

    auto* itemEnclosingLabel = new FormLabel(tr("Item enclosing"), this);
    m_itemEnclosingCombo = new LineComboBox(this);
    // The first entry means no enclosing and is recognized by its index, as its text is
    // translated. Each of the others is an opening and a closing text around two spaces.
    m_itemEnclosingCombo->addItems({tr("none"), QStringLiteral("\"  \""), QStringLiteral("'  '"),
                                    QStringLiteral("(  )"), QStringLiteral("[  ]"), QStringLiteral("<  >"),
                                    QStringLiteral("{  }")});
    m_itemEnclosingCombo->setCurrentIndex(storedIndex(itemEnclosingKey, m_itemEnclosingCombo->count()));
    QtUt::connect(m_itemEnclosingCombo, &QComboBox::currentIndexChanged, this, &CopyPathDialog::updatePreview);

    m_preview = new QTextBrowser(this);
    m_preview->setReadOnly(true);
    m_preview->setLineWrapMode(QTextEdit::NoWrap);
    m_preview->viewport()->setBackgroundRole(QPalette::Window);

    auto* modeRow = new QHBoxLayout();
    modeRow->setContentsMargins(0, 0, 0, 0);
    modeRow->addWidget(pathButton);
    modeRow->addWidget(nameButton);
    modeRow->addStretch(1);

    auto* options = new QWidget(this);
    auto* optionsRow = new QHBoxLayout(options);
    optionsRow->setContentsMargins(0, 0, 0, 0);
    optionsRow->setSpacing(Spacing::large());
    optionsRow->addLayout(pairLayout(m_trailingSeparatorLabel, m_trailingSeparatorBox));
    optionsRow->addLayout(pairLayout(itemEnclosingLabel, m_itemEnclosingCombo));
    optionsRow->addLayout(pairLayout(m_itemSeparatorLabel, m_itemSeparatorCombo));
    optionsRow->addStretch(1);

    auto* content = new QVBoxLayout();
    content->setContentsMargins(0, 0, 0, 0);
    content->setSpacing(Spacing::normal());
    content->addLayout(modeRow);
    content->addWidget(m_preview);
    content->addWidget(options);
    layout()->addLayout(content);

    m_copyButton = new PushButton(Texts::get(Texts::Id::Copy), this);
    auto* cancelButton = new PushButton(Texts::get(Texts::Id::Cancel), this);
    auto* bottomRow = new QHBoxLayout();
    bottomRow->setContentsMargins(0, 0, 0, 0);
    if (ActionButton* help = WidgetUtils::createHelpActionButton(this))
        bottomRow->addWidget(help);
    bottomRow->addWidget(createButtonBox(m_copyButton, cancelButton));
    layout()->addLayout(bottomRow);

    const bool several = m_items.size() > 1;
    // A single item has nothing to separate. This is done before the width is measured below, so
    // hidden controls do not widen the dialog.
    m_itemSeparatorLabel->setVisible(several);
    m_itemSeparatorCombo->setVisible(several);

    // The dialog is as wide as its content needs at the least; the preview
    // opens as high as the user left it, then grows with the dialog.
    adjustSize();
    // Measured before updatePreview first runs, while the trailing separator controls still count,
    // so the width also suits path mode when the dialog opens with names.
    setMinimumWidth(width());
    // The limits are saved because setFixedHeight overwrites both. They are put back once
    // adjustSize has used the stored height; otherwise the preview could not grow with the dialog.
    const int minimumPreviewHeight = m_preview->minimumHeight();
    const int maximumPreviewHeight = m_preview->maximumHeight();
    m_preview->setFixedHeight(settings->value(previewHeightKey, defaultPreviewHeight).toInt());
    adjustSize();
    m_preview->setMinimumHeight(minimumPreviewHeight);
    m_preview->setMaximumHeight(maximumPreviewHeight);

    m_copyButton->setDefault(true);
    // Fills the preview for the first time and shows or hides the trailing separator controls to
    // suit the mode.
    updatePreview();
    WindowSizePersistor::watchSize(this, 0.3, 0.3);
}

// Joins the items in their given order. Although const, it also shows the trailing separator
// controls in path mode and hides them in name mode, so each preview update keeps them right.
QString CopyPathDialog::getText(bool preview) const
{
    const bool paths = m_modeGroup->checkedId() == pathMode;
    m_trailingSeparatorLabel->setVisible(paths);
    m_trailingSeparatorBox->setVisible(paths);
    const bool trailingSeparator = m_trailingSeparatorBox->isChecked();

    QStringList enclosing;
    // Left empty for the first entry, so the size test in the loop below skips the enclosing.
    if (m_itemEnclosingCombo->currentIndex() != 0)
        enclosing = m_itemEnclosingCombo->currentText().split(enclosingSplitter);

    QStringList texts;
    for (const Path& item : m_items) {
        // With 101 items the preview shows 100 and then "..."; with exactly 100 the loop ends
        // before this applies. The dots are joined like an item but not enclosed.
        if (preview && texts.size() == previewItemCount) {
            texts.append(QStringLiteral("..."));
            break;
        }
        QString text;
        if (paths) {
            // With the box ticked, a folder "/a/b" becomes "/a/b/", while a file stays as it is. A
            // root ends in a separator even with the box unticked.
            text = item.toString();
            // The root's text is the separator already.
            if ((item.isRoot() || (item.isDir() && trailingSeparator)) && !text.endsWith(Path::separator()))
                text += Path::separator();
        } else {
            text = item.name();
        }
        // Applied after the trailing separator, which therefore lies inside: "(/a/b/)".
        if (enclosing.size() == 2)
            text = enclosing.first() + text + enclosing.last();
        texts.append(FileNameCodec::validText(text));
    }

    const int separatorIndex = m_itemSeparatorCombo->currentIndex();
    QString separator;
    switch (separatorIndex) {
    case 0:
        separator = QStringLiteral("\n");
        break;
    case 1:
        separator = QStringLiteral(" ");
        break;
    case 2:
        separator = QStringLiteral("\t");
        break;
    // The "none" entry: the separator stays empty and the items run together.
    case 3:
        break;
    default:
        // Entry 4 is ", ", so "a" and "b" give "a, b". The test keeps an index of -1, no entry
        // selected, from being used as a literal one.
        if (separatorIndex >= firstLiteralSeparator)
            separator = m_itemSeparatorCombo->currentText();
        break;
    }
    return texts.join(separator);
}

void CopyPathDialog::updatePreview()
{
    // Set as plain text, so a name that looks like markup is shown as it is spelled.
    m_preview->setPlainText(getText(true));
}

void CopyPathDialog::accept()
{
    // The text is built again without the limit rather than taken from the preview, which may end
    // in "...".
    QGuiApplication::clipboard()->setText(getText(false), QClipboard::Clipboard);
    QSettings* settings = CoreObjects::settings();
    // Written here and not on each change, so a cancelled dialog leaves the earlier choices in
    // place.
    settings->setValue(copyWhatKey, m_modeGroup->checkedId());
    settings->setValue(trailingSeparatorKey, m_trailingSeparatorBox->isChecked());
    settings->setValue(itemSeparatorKey, m_itemSeparatorCombo->currentIndex());
    settings->setValue(itemEnclosingKey, m_itemEnclosingCombo->currentIndex());
    CoreObjects::history()->addPaths(m_items, History::ItemsUsed);
    Dialog::accept();
}

void CopyPathDialog::hideEvent(QHideEvent* event)
{
    // Runs on Cancel as well as on Copy, since the height is a matter of layout and not one of the
    // choices being confirmed. The constructor reads it back for the next dialog.
    CoreObjects::settings()->setValue(previewHeightKey, m_preview->height());
    Dialog::hideEvent(event);
}

}
