/*
 * Builds a page of preferences out of labelled combos and check boxes and stores each choice as it
 * is made. The constructor fills each combo before it connects a handler, so filling stores
 * nothing, and it declares the ranges of several numeric settings. initialize() then copies the
 * stored values into the controls. Check boxes answer to clicked, which setChecked() does not
 * emit, while combos tied to currentIndexChanged do react when initialize() selects an entry. Some
 * combos map by index and others by the number an entry carries, so the order of tables and texts
 * has to match.
 */
#include "gui/preferences/advancedpreferencespage.h"

#include "core/services/corepreferences.h"
#include "core/services/preferencekeys.h"
#include "core/services/translator.h"
#include "gui/foundation/checkbox.h"
#include "gui/foundation/formlabel.h"
#include "gui/foundation/linecombobox.h"
#include "gui/foundation/preferences.h"
#include "gui/foundation/preferencescombobox.h"
#include "gui/foundation/widgetutils.h"
#include "gui/preferences/preferencesrows.h"
#include "gui/preferences/preferencesutils.h"

#include <QList>

#include <algorithm>
#include <array>

namespace OB {

namespace {

// Translation context of the texts marked with QT_TR_NOOP below. The translation tools file those
// under the class name, so this string has to change along with the class, or the lookups find no
// translation.
const char* const advancedContext = "OB::AdvancedPreferencesPage";

// In milliseconds, in the order of the texts of the refresh combo; that combo's extra last entry,
// Off, has no number here.
constexpr std::array refreshPeriods{500, 1000, 2000, 5000, 10000};
constexpr std::array thumbnailCacheLimits{100, 200, 500, 1000};
// In minutes, with -1 for never. retranslate() names the entries by position, so a value added
// here needs its text at the same place there.
constexpr std::array thumbnailLifetimes{30, 60, 120, 240, 480, 1440, -1};
constexpr std::array historyLimits{100, 200, 500, 1000, 2000, 5000, 10000};

// Entries are made empty, so that filling them before the handlers are
// connected stores nothing; their texts follow the language.
void setEntryTexts(QComboBox* combo, const QList<const char*>& sources)
{
    // Only missing entries are added, so a combo that was constructed with entries is not given
    // them twice.
    while (combo->count() < sources.size())
        combo->addItem(QString());
    // The list is captured by value because the callback outlives this call; the pointers in it
    // stay valid since they point to string literals.
    Translator::install(combo, [combo, sources] {
        for (int i = 0; i < sources.size(); ++i)
            combo->setItemText(i, AdvancedPreferencesPage::tr(sources[i]));
    });
}

// Stores each number as the entry's user data and leaves the text empty, so the number can be read
// back with currentData() or found with findData() whatever the language is.
template <std::size_t N>
void addDataEntries(QComboBox* combo, const std::array<int, N>& data)
{
    for (const int value : data)
        combo->addItem(QString(), value);
}

// The entry that carries exactly this number, or none.
void selectData(QComboBox* combo, int value)
{
    // findData() returns -1 for a number the combo does not offer, and setCurrentIndex(-1) then
    // shows no entry. With a stored cache limit of 300, for example, the combo stays blank and its
    // handler leaves the 300 in place.
    combo->setCurrentIndex(combo->findData(value, Qt::UserRole, Qt::MatchExactly | Qt::MatchCaseSensitive));
}

// The box has no caption, since the label of its row names it; toolTip may be null for a box that
// needs no explanation.
CheckBox* checkBoxWithToolTip(const char* toolTip)
{
    auto* box = new CheckBox(nullptr);
    if (toolTip)
        PreferencesRows::bindToolTip(box, advancedContext, toolTip);
    return box;
}

}

// The parent is also kept as the window that dialogs open over. Controls are created in the
// initializer list; the body then takes them row by row, and the order of the addRow() calls is
// the order on the page.
AdvancedPreferencesPage::AdvancedPreferencesPage(QWidget* parent)
    : PreferencesDialogPage(parent)
    , m_parentWindow(parent)
    , m_refreshPeriodCombo(new LineComboBox(nullptr))
    , m_developerModeCheckBox(checkBoxWithToolTip(QT_TR_NOOP(
          "Developer mode is reserved only for testing before public releases.\nIt is not indended to be used by "
          "regular user because the application \nmay malfunction or contain severe bugs. DO NOT switch this ON!")))
    , m_naturalNumericSortingCheckBox(checkBoxWithToolTip(
          QT_TR_NOOP("Numbers in item names:\n- ON - sorted as numbers, e.g. 1, 2, ..., 9, 10\n- OFF - sorted as "
                     "text, e.g. 1, 10, 2, 3, ...")))
    , m_hideUnavailableDrivesCheckBox(checkBoxWithToolTip(
          QT_TR_NOOP("Unavailable drives in Drives bar:\n- ON - will be hidden\n- OFF - will be shown as inactive")))
    , m_selectionModeCombo(new LineComboBox(nullptr))
    , m_quickFilterModeCombo(new PreferencesComboBox(CorePreferences::quickFilterMode, {QString(), QString()}, nullptr))
    , m_sizeUnitsCombo(new LineComboBox(nullptr))
    , m_thumbnailCacheLimitCombo(new LineComboBox(nullptr))
    , m_thumbnailLifetimeCombo(new LineComboBox(nullptr))
    , m_highDpiRoundingCombo(new LineComboBox(nullptr))
    , m_proxyCombo(new LineComboBox(nullptr))
    , m_goBackOrForwardCombo(new LineComboBox(nullptr))
    , m_historyLimitCombo(new LineComboBox(nullptr))
    , m_swipeGesturesCheckBox(checkBoxWithToolTip(
          QT_TR_NOOP("Allow using swipe gestures on laptop touchpads or \ntouch screens to navigate to previous or "
                     "next location \nor navigate between images in image viewer.")))
    , m_autoMergeCheckBox(checkBoxWithToolTip(
          QT_TR_NOOP("When there are folder name conflicts in an operation:\n- ON - folders are automatically "
                     "merged\n- OFF - a dialog is displayed to decide whether the folders should be merged, replaced "
                     "or auto-renamed")))
    , m_nativeMenuCheckBox(checkBoxWithToolTip(nullptr))
{
    // What the combos offer is what an import of preferences may set.
    // 0 or less stops polling, which the page offers as -1.
    PreferenceKeys::declareRange(Preferences::refreshPeriod.key(), refreshPeriods.front(), refreshPeriods.back(), 0,
                                 -1);
    // The cache and history limits are listed in rising order, so their first and last numbers are
    // the bounds: 100 to 1000 here, and 100 to 10000 for the history.
    PreferenceKeys::declareRange(Preferences::thumbnailCacheLimit.key(), thumbnailCacheLimits.front(),
                                 thumbnailCacheLimits.back());
    // The last lifetime is -1, so the upper bound has to be searched for: the range is 30 to 1440,
    // and -1 is passed as a value of its own outside it.
    PreferenceKeys::declareRange(Preferences::thumbnailLifetimeMinutes.key(), thumbnailLifetimes.front(),
                                 *std::max_element(thumbnailLifetimes.begin(), thumbnailLifetimes.end()), -1);
    PreferenceKeys::declareRange(CorePreferences::historyItemMaxCount.key(), historyLimits.front(),
                                 historyLimits.back());

    // 1 Refresh period: activation only, so that choosing the shown entry polls again.
    setEntryTexts(m_refreshPeriodCombo, {QT_TR_NOOP("0.5 seconds"), QT_TR_NOOP("1 second (default)"),
                                         QT_TR_NOOP("2 seconds"), QT_TR_NOOP("5 seconds"), QT_TR_NOOP("10 seconds"),
                                         QT_TR_NOOP("Off")});
    addRow(PreferencesRows::label(advancedContext, QT_TR_NOOP("Item list refresh period")), m_refreshPeriodCombo);
    // activated is emitted for a choice by the user and not for setCurrentIndex(), so initialize()
    // does not set the period again.
    connect(m_refreshPeriodCombo, &QComboBox::activated, this, &AdvancedPreferencesPage::onRefreshPeriodItemActivated);

    // 2 Quick filter mode: the combo stores its index itself.
    setEntryTexts(m_quickFilterModeCombo, {QT_TR_NOOP("Starts with"), QT_TR_NOOP("Contains")});
    // Two entries give the range 0 to 1; taking it from the count lets it follow the texts above.
    PreferenceKeys::declareRange(CorePreferences::quickFilterMode.key(), 0, m_quickFilterModeCombo->count() - 1);
    PreferencesRows::bindToolTip(
        m_quickFilterModeCombo, advancedContext,
        QT_TR_NOOP("Quick filter appears when you start typing text on keyboard \nin item list views. This option can "
                   "define whether quick filter \nshould filter items starting with or containing the entered text."));
    addRow(PreferencesRows::label(advancedContext, QT_TR_NOOP("Quick filter mode")), m_quickFilterModeCombo);

    // 3 Selection mode: read at each click, so nothing is announced.
    setEntryTexts(m_selectionModeCombo,
                  {QT_TR_NOOP("Persistent / Commander style"), QT_TR_NOOP("Intermittent / Explorer style")});
    PreferencesRows::bindToolTip(
        m_selectionModeCombo, advancedContext,
        QT_TR_NOOP("Persistent selection style keeps items selected\nuntil they are explicitly deselected.\nThis style "
                   "is typical of orthodox file managers\nand is recommended for Ombrix.\n\nIntermittent selection "
                   "style deselects items\nautomatically when you move to another item\nwithout explicitly "
                   "selecting it.\nThis style is typical of the file managers\nbuilt into the major operating "
                   "systems."));
    addRow(PreferencesRows::label(advancedContext, QT_TR_NOOP("Selection mode")), m_selectionModeCombo);
    // Entry 0 is persistent and entry 1 is not; initialize() uses the same mapping in reverse. An
    // index of -1, which means no entry, must not be stored, as it would count as not persistent.
    connect(m_selectionModeCombo, &QComboBox::currentIndexChanged, this, [](int index) {
        if (index >= 0)
            Preferences::persistentSelection.setValue(index == 0);
    });

    // 4 Size units: the texts are the same in every language.
    m_sizeUnitsCombo->addItems({QStringLiteral("kB, MB, GB (1 kB = 10^3 B)"),
                                QStringLiteral("kiB, MiB, GiB (1 kiB = 2^10 B)"),
                                QStringLiteral("kB, MB, GB (1 kB = 2^10 B)")});
    PreferencesRows::bindToolTip(m_sizeUnitsCombo, advancedContext,
                                 QT_TR_NOOP("Item sizes can be displayed in powers of 10 or powers of 2."));
    addRow(PreferencesRows::label(advancedContext, QT_TR_NOOP("Size units")), m_sizeUnitsCombo);
    // The index is cast straight to SizeFormat, so the order of the three texts has to follow the
    // values of that enumeration.
    connect(m_sizeUnitsCombo, &QComboBox::currentIndexChanged, this, [](int index) {
        if (index >= 0)
            PreferencesRows::setAndNotify(CorePreferences::sizeMultiplierFormat, SizeFormat(index));
    });

    // 5 to 7: entries carry their numbers; retranslate() names them.
    addDataEntries(m_thumbnailCacheLimitCombo, thumbnailCacheLimits);
    PreferencesRows::bindToolTip(m_thumbnailCacheLimitCombo, advancedContext,
                                 QT_TR_NOOP("Define how many thumbnails are kept in memory cache.\nBigger number may "
                                            "reduce thumbnail reloading\nbut occupies more memory."));
    addRow(PreferencesRows::label(advancedContext, QT_TR_NOOP("Thumbnail cache limit")), m_thumbnailCacheLimitCombo);
    // Connected only after the entries exist: a QComboBox makes the first entry added to it
    // current, which would otherwise store 100 over the user's limit.
    connect(m_thumbnailCacheLimitCombo, &QComboBox::currentIndexChanged, this,
            &AdvancedPreferencesPage::onThumbnailCacheLimitEdited);

    addDataEntries(m_thumbnailLifetimeCombo, thumbnailLifetimes);
    PreferencesRows::bindToolTip(
        m_thumbnailLifetimeCombo, advancedContext,
        QT_TR_NOOP("Define a time period after which an unused thumbnail is removed from memory cache."));
    addRow(PreferencesRows::label(advancedContext, QT_TR_NOOP("Thumbnail removed from cache after")),
           m_thumbnailLifetimeCombo);
    connect(m_thumbnailLifetimeCombo, &QComboBox::currentIndexChanged, this,
            &AdvancedPreferencesPage::onThumbnailLifetimeEdited);

    addDataEntries(m_historyLimitCombo, historyLimits);
    PreferencesRows::bindToolTip(
        m_historyLimitCombo, advancedContext,
        QT_TR_NOOP("Define how many item paths are kept in history of \nvisited folders, run programs, opened, edited "
                   "or viewed files. \nEach of these categories is counted separately.\nBigger number may slow down "
                   "startup, shutdown or some operations."));
    addRow(PreferencesRows::label(advancedContext, QT_TR_NOOP("Recently used items history limit")), m_historyLimitCombo);
    connect(m_historyLimitCombo, &QComboBox::currentIndexChanged, this,
            &AdvancedPreferencesPage::onMaxHistoryCountChanged);

    // 8 Proxy: applied to the network at once by the preferences.
    setEntryTexts(m_proxyCombo, {QT_TR_NOOP("No proxy"), QT_TR_NOOP("Use system configuration")});
    addRow(PreferencesRows::label(advancedContext, QT_TR_NOOP("Proxy server configuration")), m_proxyCombo);
    // The position of an entry is the value of the enumeration, so an entry inserted between these
    // two would shift the meaning of the index cast here.
    connect(m_proxyCombo, &QComboBox::currentIndexChanged, this, [](int index) {
        if (index >= 0)
            Preferences::setProxyServerConfiguration(Preferences::ProxyServerConfiguration(index));
    });

    // 9 Go back / forward.
    setEntryTexts(m_goBackOrForwardCombo, {QT_TR_NOOP("Go to folder"), QT_TR_NOOP("Go to item")});
    addRow(PreferencesRows::label(advancedContext, QT_TR_NOOP("Go back / forward mode")), m_goBackOrForwardCombo);
    // Again a cast from index to enumeration, undone by the cast to int in initialize().
    connect(m_goBackOrForwardCombo, &QComboBox::currentIndexChanged, this, [](int index) {
        if (index >= 0)
            PreferencesRows::setAndNotify(Preferences::goBackOrForwardMode, Preferences::GoBackOrForwardMode(index));
    });

    // 10 High-DPI rounding: the entry's number is the toolkit's policy.
    setEntryTexts(m_highDpiRoundingCombo, {QT_TR_NOOP("Default"), QT_TR_NOOP("Round"), QT_TR_NOOP("Round-up"),
                                           QT_TR_NOOP("Round-down"), QT_TR_NOOP("Round-prefer-down"),
                                           QT_TR_NOOP("Pass-through")});
    addRow(PreferencesRows::experimentalLabel(advancedContext, QT_TR_NOOP("High DPI scale factor rounding")),
           m_highDpiRoundingCombo);
    connect(m_highDpiRoundingCombo, &QComboBox::currentIndexChanged, this,
            &AdvancedPreferencesPage::onHighDpiScaleFactorRoundingChanged);

    addRow(PreferencesRows::label(advancedContext, QT_TR_NOOP("Developer mode")), m_developerModeCheckBox);
    // setChecked() does not emit clicked, so showing a stored ON in initialize() does not raise
    // the warning.
    connect(m_developerModeCheckBox, &QAbstractButton::clicked, this, &AdvancedPreferencesPage::onDeveloperModeChecked);

    addRow(PreferencesRows::label(advancedContext, QT_TR_NOOP("Use native menu")), m_nativeMenuCheckBox);
    connect(m_nativeMenuCheckBox, &QAbstractButton::clicked, this, &AdvancedPreferencesPage::onUseNativeMenuBarClicked);

    addRow(PreferencesRows::label(advancedContext, QT_TR_NOOP("Automatically merge folders")), m_autoMergeCheckBox);
    connect(m_autoMergeCheckBox, &QAbstractButton::clicked, this,
            [](bool on) { PreferencesRows::setAndNotify(CorePreferences::autoMergeDirs, on); });

    // The swipe detector reads the value at each gesture.
    addRow(PreferencesRows::experimentalLabel(advancedContext, QT_TR_NOOP("Use swipe gestures")), m_swipeGesturesCheckBox);
    connect(m_swipeGesturesCheckBox, &QAbstractButton::clicked, this,
            [](bool on) { Preferences::useSwipeGestures.setValue(on); });

    addRow(PreferencesRows::label(advancedContext, QT_TR_NOOP("Hide unavailable drives")), m_hideUnavailableDrivesCheckBox);
    connect(m_hideUnavailableDrivesCheckBox, &QAbstractButton::clicked, this,
            [](bool on) { PreferencesRows::setAndNotify(CorePreferences::hideUnavailableDrives, on); });

    addRow(PreferencesRows::label(advancedContext, QT_TR_NOOP("Natural numeric sorting")), m_naturalNumericSortingCheckBox);
    connect(m_naturalNumericSortingCheckBox, &QAbstractButton::clicked, this,
            [](bool on) { PreferencesRows::setAndNotify(CorePreferences::naturalNumericSorting, on); });

    // Comes after the combos are filled, because retranslate() sets texts on the entries that
    // exist and adds none.
    Translator::install(this, [this] { retranslate(); });
}

// Selects or checks what is stored without adding rows or entries, so it can be run again. Where a
// combo has no entry for the stored number, its handler's test for a negative index keeps that
// number from being overwritten.
void AdvancedPreferencesPage::initialize()
{
    // The position in the table is the index of the entry: 2000 is found at 2. For -1 the search
    // returns the end, whose distance from the start is 5, and that is the entry Off.
    const auto refresh = std::find(refreshPeriods.begin(), refreshPeriods.end(), Preferences::refreshPeriod.value());
    m_refreshPeriodCombo->setCurrentIndex(int(refresh - refreshPeriods.begin()));
    m_quickFilterModeCombo->setCurrentIndex(CorePreferences::quickFilterMode.value());
    m_selectionModeCombo->setCurrentIndex(Preferences::persistentSelection.value() ? 0 : 1);
    m_sizeUnitsCombo->setCurrentIndex(int(CorePreferences::sizeMultiplierFormat.value()));
    selectData(m_thumbnailCacheLimitCombo, Preferences::thumbnailCacheLimit.value());
    selectData(m_thumbnailLifetimeCombo, Preferences::thumbnailLifetimeMinutes.value());
    selectData(m_historyLimitCombo, CorePreferences::historyItemMaxCount.value());
    m_proxyCombo->setCurrentIndex(int(Preferences::proxyServerConfiguration.value()));
    m_goBackOrForwardCombo->setCurrentIndex(int(Preferences::goBackOrForwardMode.value()));
    m_highDpiRoundingCombo->setCurrentIndex(Preferences::highDpiScaleFactorRounding());
    m_developerModeCheckBox->setChecked(Preferences::developerMode.value());
    m_nativeMenuCheckBox->setChecked(Preferences::useNativeMenuBar.value());
    m_autoMergeCheckBox->setChecked(CorePreferences::autoMergeDirs.value());
    m_swipeGesturesCheckBox->setChecked(Preferences::useSwipeGestures.value());
    m_hideUnavailableDrivesCheckBox->setChecked(CorePreferences::hideUnavailableDrives.value());
    m_naturalNumericSortingCheckBox->setChecked(CorePreferences::naturalNumericSorting.value());
}

void AdvancedPreferencesPage::onRefreshPeriodItemActivated(int index)
{
    // Index 1 gives 1000. Index 5, the entry Off, lies past the table and, like a negative index,
    // gives -1, which stops polling.
    const int milliseconds = index >= 0 && index < int(refreshPeriods.size()) ? refreshPeriods[std::size_t(index)] : -1;
    Preferences::setRefreshPeriod(milliseconds);
}

void AdvancedPreferencesPage::onHighDpiScaleFactorRoundingChanged(int index)
{
    if (index < 0)
        return;
    // The index is passed on unchanged as Qt's rounding policy, where 0 is unset and 3, for
    // example, rounds down.
    Preferences::setHighDpiScaleFactorRounding(index);
    // Qt takes the rounding policy only before the application object is created, so a change
    // needs a restart.
    PreferencesUtils::showApplicationMustBeRestartedNotice(m_parentWindow);
}

// Stores the number the entry carries, not its index: entry 2 stores 500.
void AdvancedPreferencesPage::onThumbnailCacheLimitEdited()
{
    // With no entry selected, currentData() is invalid and toInt() gives 0; the test keeps that 0
    // from being stored as the limit.
    if (m_thumbnailCacheLimitCombo->currentIndex() >= 0)
        PreferencesRows::setAndNotify(Preferences::thumbnailCacheLimit, m_thumbnailCacheLimitCombo->currentData().toInt());
}

// The stored unit is minutes, so the entry for 4 hours gives 240 and the one for never gives -1.
void AdvancedPreferencesPage::onThumbnailLifetimeEdited()
{
    if (m_thumbnailLifetimeCombo->currentIndex() >= 0)
        PreferencesRows::setAndNotify(Preferences::thumbnailLifetimeMinutes, m_thumbnailLifetimeCombo->currentData().toInt());
}

// Runs for a choice by the user and also when initialize() selects the stored limit; in the second
// case the number written is the one just read.
void AdvancedPreferencesPage::onMaxHistoryCountChanged()
{
    if (m_historyLimitCombo->currentIndex() >= 0)
        PreferencesRows::setAndNotify(CorePreferences::historyItemMaxCount, m_historyLimitCombo->currentData().toInt());
}

// Called for clicks only, so initialize() can set the box without raising the notice.
void AdvancedPreferencesPage::onUseNativeMenuBarClicked(bool on)
{
    Preferences::useNativeMenuBar.setValue(on);
    PreferencesUtils::showApplicationMustBeRestartedNotice(m_parentWindow);
}

// The box has already changed its state when clicked arrives, so a refused warning has to turn it
// back by hand.
void AdvancedPreferencesPage::onDeveloperModeChecked(bool on)
{
    // The test of on comes first, so only turning the mode on asks; turning it off skips the
    // dialog.
    if (on
        && !WidgetUtils::yesNoWarning(m_parentWindow, tr("Developer mode"),
                                      tr("Warning: Developer mode is for software testing purposes only. Regular "
                                         "users should not turn this ON as it may cause the software to "
                                         "malfunction.\n\nAre you sure you want to turn Developer mode ON?"),
                                      false)) {
        // This does not emit clicked and so does not lead back here; the return then leaves the
        // stored value untouched.
        m_developerModeCheckBox->setChecked(false);
        return;
    }
    PreferencesRows::setAndNotify(Preferences::developerMode, on);
}

// Rewrites texts only. The numbers of the entries and the current index stay as they are, so no
// currentIndexChanged handler runs and nothing is stored.
void AdvancedPreferencesPage::retranslate()
{
    // The number in each text comes from the entry's data, so a new limit in the table needs no
    // text here; %n lets the translation choose the plural form.
    for (int i = 0; i < m_thumbnailCacheLimitCombo->count(); ++i)
        m_thumbnailCacheLimitCombo->setItemText(
            i, tr("%n image(s)", nullptr, m_thumbnailCacheLimitCombo->itemData(i).toInt()));
    // In the order of thumbnailLifetimes and of the same length, 7: position 3 names the 240
    // minutes as 4 hours.
    static const char* const lifetimes[] = {QT_TR_NOOP("30 minutes"), QT_TR_NOOP("1 hour"),   QT_TR_NOOP("2 hours"),
                                            QT_TR_NOOP("4 hours"),    QT_TR_NOOP("8 hours"),  QT_TR_NOOP("24 hours"),
                                            QT_TR_NOOP("never")};
    // The table holds source texts and tr() is called here, at each run; a static table of
    // translated texts would keep the language of its first use.
    for (int i = 0; i < int(std::size(lifetimes)); ++i)
        m_thumbnailLifetimeCombo->setItemText(i, tr(lifetimes[i]));
    for (int i = 0; i < m_historyLimitCombo->count(); ++i)
        m_historyLimitCombo->setItemText(i, tr("%n item(s)", nullptr, m_historyLimitCombo->itemData(i).toInt()));
}

}
