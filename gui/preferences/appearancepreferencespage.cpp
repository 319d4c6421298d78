/*
 * Builds a page of appearance preferences and stores each change as it is made. The constructor
 * creates, fills and connects the controls; initialize() then shows the stored values and can be
 * run repeatedly. Date and time share their methods: addFormatRow() builds a row for either, and
 * the handlers take a flag that tells which one is meant. Check boxes react to clicks alone,
 * whereas a combo whose index is changed by initialize() runs its handler too, so those handlers
 * have to cope with an index of -1.
 */
#include "gui/preferences/appearancepreferencespage.h"

#include "core/paths/texts.h"
#include "core/services/corepreferences.h"
#include "core/services/preferencekeys.h"
#include "core/services/translator.h"
#include "gui/foundation/checkbox.h"
#include "gui/foundation/formlabel.h"
#include "gui/foundation/linecombobox.h"
#include "gui/foundation/lineedit.h"
#include "gui/foundation/linelabel.h"
#include "gui/foundation/linepushbutton.h"
#include "gui/foundation/preferences.h"
#include "gui/foundation/widgetutils.h"
#include "gui/operations/operations.h"
#include "gui/preferences/customizethermometerdialog.h"
#include "gui/preferences/preferencesrows.h"
#include "gui/preferences/preferencesutils.h"
#include "gui/preferences/themecombobox.h"

#include <QApplication>
#include <QLineEdit>
#include <QLocale>

#include <cmath>

namespace OB {

namespace {

// The context under which the texts marked with QT_TR_NOOP are translated; it has to equal the
// qualified class name, which tr() in this class uses as well.
const char* const appearanceContext = "OB::AppearancePreferencesPage";

// What one entry adds to the factor: ten steps of 0.05 reach 0.5, shown as 50%, and ten steps of
// 0.01 reach 0.1, shown as 10%.
constexpr double roundedButtonsStep = 0.05;
constexpr double buttonGradientStep = 0.01;
constexpr int stepCount = 10;
// The five whole numbers from -2 to 2 are named by position in retranslate(), so changing either
// bound means changing the names there.
constexpr int smallestSpacing = -2;
constexpr int largestSpacing = 2;

// "None", then the percentages of the steps 1 to stepCount.
LineComboBox* createStepCombo(double step)
{
    // Entry 0 stands for a factor of 0, so the index of an entry is its number of steps: with a
    // step of 0.05, entry 3 reads 15%. The product is rounded, not cut, because a binary fraction
    // can land just below the whole number.
    auto* combo = new LineComboBox(nullptr);
    combo->addItem(AppearancePreferencesPage::tr("None"));
    for (int i = 1; i <= stepCount; ++i)
        combo->addItem(QStringLiteral("%1%").arg(std::lround(i * step * 100)));
    return combo;
}

// The entry of a stored factor, rounded half away from zero; a factor beyond
// the entries selects none.
int stepIndex(double value, double step)
{
    // Rounding matters for exact steps too: 0.15 / 0.05 comes out slightly under 3 in binary
    // arithmetic and would be cut to 2.
    return int(std::lround(value / step));
}

// Makes a box that stores its state on each click. A null source gives a box without a caption,
// for rows whose label says enough. The stored state is not shown yet; initialize() does that.
CheckBox* settingCheckBox(PreferencesValue<bool>& value, const char* source)
{
    CheckBox* box = source ? PreferencesRows::checkBox(appearanceContext, source) : new CheckBox(nullptr);
    // The preference is captured by reference, so it has to outlive the box; the callers pass
    // static members.
    QObject::connect(box, &QAbstractButton::clicked, box, [&value](bool on) { PreferencesRows::setAndNotify(value, on); });
    return box;
}

}

// Rows appear in the order of the addRow() calls. Each combo connected here gets its entries
// first, because a QComboBox makes the first entry added to it current and the handler would store
// that entry.
AppearancePreferencesPage::AppearancePreferencesPage(QWidget* parentWindow)
    : PreferencesDialogPage(parentWindow)
    , m_parentWindow(parentWindow)
{
    Preferences* preferences = Preferences::instance();
    // What the combos offer is what an import of preferences may set.
    PreferenceKeys::declareRange(Preferences::roundedButtons.key(), 0, stepCount * roundedButtonsStep);
    // 0 to 0.1 for the gradient and, in the next line, -2 to 2 for the spacing: the same constants
    // the combos are built from.
    PreferenceKeys::declareRange(Preferences::buttonGradient.key(), 0, stepCount * buttonGradientStep);
    PreferenceKeys::declareRange(Preferences::textSpacing.key(), smallestSpacing, largestSpacing);

    // 1 Zoom.
    addRow(PreferencesRows::label([] { return Texts::get(Texts::Id::Zoom); }),
           PreferencesUtils::createZoomButtons(parentWindow));

    // 2, 3 Themes: the combos store their choice themselves.
    m_styleCombo = PreferencesUtils::createStyleCombo();
    addRow(PreferencesRows::label([] { return Texts::get(Texts::Id::ColorTheme); }), m_styleCombo);
    m_iconThemeCombo = PreferencesUtils::createIconThemeCombo();
    addRow(PreferencesRows::label(appearanceContext, QT_TR_NOOP("Icon theme")), m_iconThemeCombo);

    // 4, 5 Button shape.
    m_roundedButtonsCombo = createStepCombo(roundedButtonsStep);
    addRow(PreferencesRows::label(appearanceContext, QT_TR_NOOP("Rounded buttons")), m_roundedButtonsCombo);
    // The factor is the index times the step, so entry 4 stores 0.2 and None stores 0. stepIndex()
    // turns the factor back into an index.
    connect(m_roundedButtonsCombo, &QComboBox::currentIndexChanged, this, [](int index) {
        if (index >= 0)
            Preferences::setRoundedButtons(index * roundedButtonsStep);
    });
    m_buttonGradientCombo = createStepCombo(buttonGradientStep);
    addRow(PreferencesRows::label(appearanceContext, QT_TR_NOOP("Button gradient")), m_buttonGradientCombo);
    // Works like the rounded buttons with a smaller step: entry 4 stores 0.04.
    connect(m_buttonGradientCombo, &QComboBox::currentIndexChanged, this, [](int index) {
        if (index >= 0)
            Preferences::setButtonGradient(index * buttonGradientStep);
    });

    // 6 Toolbars.
    m_toolBarsButton = new AlignedLinePushButton();
    // In a dialog the Return key presses the default button; with both properties off, it does not
    // open the toolbar dialog by accident.
    m_toolBarsButton->setAutoDefault(false);
    m_toolBarsButton->setDefault(false);
    Translator::install(m_toolBarsButton, [button = m_toolBarsButton] {
        button->setText(Texts::get(Texts::Id::Edit) + QStringLiteral("..."));
    });
    addRow(PreferencesRows::label([] { return Texts::get(Texts::Id::Toolbars); }), m_toolBarsButton);
    connect(m_toolBarsButton, &QAbstractButton::clicked, this,
            [this] { Operations::showToolBarPreferences(m_parentWindow); });

    // 7, 8 Fonts; the buttons also follow changes made elsewhere (zoom).
    auto* applicationFontButton = new AlignedLinePushButton();
    applicationFontButton->setText(QApplication::font().family());
    addRow(PreferencesRows::label(appearanceContext, QT_TR_NOOP("Application font")), applicationFontButton);
    connect(applicationFontButton, &QAbstractButton::clicked, this,
            &AppearancePreferencesPage::onApplicationFontButtonClicked);
    // The button is the context object, so the connection ends with it and the captured pointer is
    // not used after that.
    connect(preferences, &Preferences::applicationFontChanged, applicationFontButton,
            [applicationFontButton] { applicationFontButton->setText(QApplication::font().family()); });

    auto* fixedWidthFontButton = new AlignedLinePushButton();
    // One lambda serves both the first display and the signal, so the two cannot differ. The
    // button is set in the very font it names, which doubles as a sample.
    const auto showFixedWidthFont = [fixedWidthFontButton](const QFont& font) {
        fixedWidthFontButton->setFont(font);
        fixedWidthFontButton->setText(font.family());
    };
    showFixedWidthFont(Preferences::fixedWidthFont());
    addRow(PreferencesRows::label(appearanceContext, QT_TR_NOOP("Fixed-width font")), fixedWidthFontButton);
    connect(fixedWidthFontButton, &QAbstractButton::clicked, this,
            &AppearancePreferencesPage::onFixedWidthFontButtonClicked);
    connect(preferences, &Preferences::fixedWidthFontChanged, fixedWidthFontButton, showFixedWidthFont);

    // 9 Spacing; retranslate() names the entries.
    m_spacingCombo = new LineComboBox(nullptr);
    // The spacing is kept as data because indexes start at 0: entry 0 carries -2 and entry 4
    // carries 2.
    for (int spacing = smallestSpacing; spacing <= largestSpacing; ++spacing)
        m_spacingCombo->addItem(QString(), spacing);
    addRow(PreferencesRows::label(appearanceContext, QT_TR_NOOP("Vertical spacing of items")), m_spacingCombo);
    connect(m_spacingCombo, &QComboBox::currentIndexChanged, this, &AppearancePreferencesPage::onSpacingChanged);

    // 10, 11 Thumbnails.
    m_thumbnailsForImagesCheckBox = settingCheckBox(Preferences::thumbnailsForImages, QT_TR_NOOP("images"));
    m_thumbnailsForPdfsCheckBox = settingCheckBox(Preferences::thumbnailsForPdfs, QT_TR_NOOP("PDFs"));
    addRow(PreferencesRows::label(appearanceContext, QT_TR_NOOP("Thumbnails for")),
           PreferencesRows::row({{m_thumbnailsForImagesCheckBox, 1}, {m_thumbnailsForPdfsCheckBox, 1}, {nullptr, 1}}));
    m_thumbnailShowNameCheckBox = settingCheckBox(Preferences::thumbnailShowName, QT_TR_NOOP("name"));
    m_thumbnailShowSizeCheckBox = settingCheckBox(Preferences::thumbnailShowSize, QT_TR_NOOP("size"));
    m_thumbnailShowTimeCheckBox = settingCheckBox(Preferences::thumbnailShowTime, QT_TR_NOOP("time"));
    addRow(PreferencesRows::label(appearanceContext, QT_TR_NOOP("Thumbnail information")),
           PreferencesRows::row({{m_thumbnailShowNameCheckBox, 1}, {m_thumbnailShowSizeCheckBox, 1}, {m_thumbnailShowTimeCheckBox, 1}}));

    // 12 Thumbnail size in lines.
    m_thumbnailSizeCombo = new LineComboBox(nullptr);
    // Both limits are included. The number of lines is the entry's data, since the index does not
    // match it unless the minimum is 0.
    for (int lines = Preferences::minimumThumbnailLines; lines <= Preferences::maximumThumbnailLines; ++lines)
        m_thumbnailSizeCombo->addItem(QString(), lines);
    addRow(PreferencesRows::label(appearanceContext, QT_TR_NOOP("Thumbnail size")), m_thumbnailSizeCombo);
    connect(m_thumbnailSizeCombo, &QComboBox::currentIndexChanged, this,
            &AppearancePreferencesPage::onThumbnailSizeChanged);

    // 13, 14 Date and time formats.
    addFormatRow(true);
    addFormatRow(false);

    // 15 Special time and date labels, with a sample of them.
    m_timeDateLabelsCheckBox = settingCheckBox(CorePreferences::useSpecialTimeDateLabels, nullptr);
    auto* labelsSample = new LineLabel(nullptr);
    labelsSample->setTextFormat(Qt::PlainText);
    // The three labels are read inside the callback, so the sample follows the language along with
    // them.
    Translator::install(labelsSample, [labelsSample] {
        // arg() with three arguments fills all places in one pass, so a percent sign inside a
        // label is not taken for a place.
        labelsSample->setText(QStringLiteral("\"%1\", \"%2\", \"%3\"")
                                  .arg(CorePreferences::justNowTimeLabel(), CorePreferences::todayDateLabel(),
                                       CorePreferences::yesterdayDateLabel()));
    });
    addRow(PreferencesRows::label(appearanceContext, QT_TR_NOOP("Use time and date labels")),
           PreferencesRows::row({{m_timeDateLabelsCheckBox, 0}, {labelsSample, 0}, {nullptr, 1}}));

    // 16 Thermometer.
    m_thermometerCheckBox = settingCheckBox(Preferences::showThermometer, nullptr);
    auto* customizeButton = new LinePushButton(nullptr);
    Translator::install(customizeButton, [customizeButton] {
        customizeButton->setText(Texts::get(Texts::Id::Customize) + QStringLiteral("..."));
    });
    connect(customizeButton, &QPushButton::clicked, this, &AppearancePreferencesPage::onCustomizeThermometerButtonClicked);
    addRow(PreferencesRows::label(appearanceContext, QT_TR_NOOP("Time thermometer")),
           PreferencesRows::row({{m_thermometerCheckBox, 0}, {customizeButton, 1}}));

    // 17 Ordering of bookmarks and drives.
    m_orderingCombo = new LineComboBox(nullptr);
    m_orderingCombo->addItems({QString(), QString()});
    addRow(PreferencesRows::unitLabel(appearanceContext, QT_TR_NOOP("Bookmarks and drives ordering")), m_orderingCombo);
    // Entry 0 stores false, drives after bookmarks, and entry 1 stores true; the texts in
    // retranslate() have to keep that order.
    connect(m_orderingCombo, &QComboBox::currentIndexChanged, this, [](int index) {
        if (index >= 0)
            PreferencesRows::setAndNotify(Preferences::drivesBeforeBookmarks, index != 0);
    });

    // 18 File-type colours.
    m_fileTypeColorCheckBox = new CheckBox(nullptr);
    m_fileTypeColorEdit = new LineEdit(nullptr);
    PreferencesRows::bindToolTip(
        m_fileTypeColorEdit, appearanceContext,
        QT_TR_NOOP("Set highlight color for specific file types.\nUse colon to separate file extension and color.\nUse "
                   "comma to separate multiple extensions in one entry.\nUse semicolon to separate individual "
                   "entries.\nUse HTML color code names, #RRGGBB or #AARRGGBB format.\nSpaces will be ignored.\n\nFor "
                   "example: jpg,jpeg:orange; png,tif,tiff:#A1B1FF"));
    addRow(PreferencesRows::experimentalLabel(appearanceContext, QT_TR_NOOP("File type color")),
           PreferencesRows::row({{m_fileTypeColorCheckBox, 0}, {m_fileTypeColorEdit, 0}}));
    // The value is stored first, then the edit is enabled only while the colours are on, and the
    // change is announced last, when the new state is in place.
    connect(m_fileTypeColorCheckBox, &QAbstractButton::clicked, this, [this](bool on) {
        Preferences::fileTypeHighlightOn.setValue(on);
        m_fileTypeColorEdit->setEnabled(on);
        PreferencesRows::notifyChanged();
    });
    // textEdited is sent for typing and not for setText(), so initialize() does not apply the
    // stored definition again. Each keystroke hands over the whole text, half-typed entries
    // included.
    connect(m_fileTypeColorEdit, &QLineEdit::textEdited, this, [](const QString& text) {
        Preferences::applyFileTypeHighlight(text);
        PreferencesRows::notifyChanged();
    });

    // 19 to 23 Single check boxes.
    m_semitransparentCheckBox = settingCheckBox(Preferences::semitransparentHiddenItems, nullptr);
    addRow(PreferencesRows::label(appearanceContext, QT_TR_NOOP("Semitransparent hidden items")), m_semitransparentCheckBox);

    m_alternatingBackgroundCheckBox = new CheckBox(nullptr);
    addRow(PreferencesRows::label(appearanceContext, QT_TR_NOOP("Alternating row background")),
           m_alternatingBackgroundCheckBox);
    connect(m_alternatingBackgroundCheckBox, &QAbstractButton::clicked, this, &Preferences::setAlternatingBackground);

    m_dirsInBracketsCheckBox = settingCheckBox(Preferences::dirsInBrackets, nullptr);
    addRow(PreferencesRows::label(appearanceContext, QT_TR_NOOP("Folder names in brackets")), m_dirsInBracketsCheckBox);

    m_showDotDotCheckBox = settingCheckBox(Preferences::showDotDot, nullptr);
    PreferencesRows::bindToolTip(
        m_showDotDotCheckBox, appearanceContext,
        QT_TR_NOOP("Show \"..\" at the top of the folder listing.\nClicking on it leads to open the parent folder."));
    addRow(PreferencesRows::label(appearanceContext, QT_TR_NOOP("Show \"..\" in folder listing")), m_showDotDotCheckBox);

    m_showHelpButtonsCheckBox = new CheckBox(nullptr);
    addRow(PreferencesRows::experimentalLabel(appearanceContext, QT_TR_NOOP("Show help buttons")), m_showHelpButtonsCheckBox);
    // A handler of its own instead of settingCheckBox(), because the user also has to be told
    // about a restart.
    connect(m_showHelpButtonsCheckBox, &QAbstractButton::clicked, this,
            &AppearancePreferencesPage::onShowHelpButtonsChecked);

    // Once, not at every initialize(): the page is initialized again after
    // each import or reset.
    Translator::install(this, [this] { retranslate(); });
}

// Adds the row for the date format if date is true, otherwise the one for the time format. The row
// holds a choice of system or custom, the system's format and an editable list for a custom one;
// both format fields are in the row at once, and updateFormatEditors() shows one of them.
void AppearancePreferencesPage::addFormatRow(bool date)
{
    auto* kindCombo = new LineComboBox(nullptr);
    kindCombo->addItems({QString(), QString()});
    Translator::install(this, [kindCombo] {
        kindCombo->setItemText(0, tr("System"));
        kindCombo->setItemText(1, tr("Custom"));
    });

    auto* systemEdit = new LineEdit(nullptr);
    // Disabled because it only displays the format of the operating system, which is read once,
    // when the row is built.
    systemEdit->setEnabled(false);
    systemEdit->setText(date ? QLocale::system().dateFormat(QLocale::ShortFormat)
                             : QLocale::system().timeFormat(QLocale::ShortFormat));

    auto* customCombo = new LineComboBox(nullptr);
    // Has to come before lineEdit(), which returns null while the combo is not editable.
    customCombo->setEditable(true);
    customCombo->lineEdit()->setMaxLength(int(CorePreferences::maxFormatLength));
    // Suggestions only; another format can be typed. They are added before the handler is
    // connected, as the first one becomes the current text and would replace the stored format.
    customCombo->addItems(date ? QStringList{QStringLiteral("yyyy-mm-dd"), QStringLiteral("mmm d, yyyy"),
                                             QStringLiteral("dd.mm.yyyy")}
                               : QStringList{QStringLiteral("hh:mm"), QStringLiteral("hh:mm:ss")});

    // The members have to be set before the handler connected below can run, because
    // onFormatKindChanged() reaches the two editors through them.
    if (date) {
        m_dateKindCombo = kindCombo;
        m_systemDateEdit = systemEdit;
        m_customDateCombo = customCombo;
    } else {
        m_timeKindCombo = kindCombo;
        m_systemTimeEdit = systemEdit;
        m_customTimeCombo = customCombo;
    }
    addRow(date ? PreferencesRows::label(appearanceContext, QT_TR_NOOP("Date format"))
                : PreferencesRows::label(appearanceContext, QT_TR_NOOP("Time format")),
           PreferencesRows::row({{kindCombo, 1}, {systemEdit, 1}, {customCombo, 1}}));

    connect(kindCombo, &QComboBox::currentIndexChanged, this,
            [this, date](int index) { onFormatKindChanged(date, index); });
    // Every keystroke is a format in use.
    connect(customCombo, &QComboBox::currentTextChanged, this, [date](const QString& format) {
        // Only dates have a widest pattern to update; that is done after the new format is stored
        // and before the change is announced.
        if (date) {
            CorePreferences::setCustomDateFormat(format);
            Preferences::updateWidestDatePattern();
        } else {
            CorePreferences::setCustomTimeFormat(format);
        }
        PreferencesRows::notifyChanged();
    });
}

// Switches a row between the system format, index 0, and the custom one, index 1. The custom text
// is not touched, so it is still there after a switch to the system format and back.
void AppearancePreferencesPage::onFormatKindChanged(bool date, int index)
{
    if (index < 0)
        return;
    updateFormatEditors(date, index > 0);
    if (date) {
        CorePreferences::useCustomDateFormat.setValue(index != 0);
        Preferences::updateWidestDatePattern();
    } else {
        CorePreferences::useCustomTimeFormat.setValue(index != 0);
    }
    PreferencesRows::notifyChanged();
}

// Leaves exactly one of the row's two editors visible; the flag date picks the row.
void AppearancePreferencesPage::updateFormatEditors(bool date, bool custom)
{
    (date ? m_customDateCombo : m_customTimeCombo)->setVisible(custom);
    (date ? m_systemDateEdit : m_systemTimeEdit)->setVisible(!custom);
}

// Shows the stored values in controls that already exist and creates none. setChecked() sends no
// clicked, so the boxes store nothing here, while a combo whose index changes stores the value of
// the entry just selected.
void AppearancePreferencesPage::initialize()
{
    m_alternatingBackgroundCheckBox->setChecked(Preferences::alternatingBackground.value());
    // A stored 0.25 selects entry 5, which reads 25%.
    m_roundedButtonsCombo->setCurrentIndex(stepIndex(Preferences::roundedButtons.value(), roundedButtonsStep));
    m_buttonGradientCombo->setCurrentIndex(stepIndex(Preferences::buttonGradient.value(), buttonGradientStep));
    const bool customDate = CorePreferences::useCustomDateFormat.value();
    m_dateKindCombo->setCurrentIndex(customDate ? 1 : 0);
    m_customDateCombo->setCurrentText(CorePreferences::customDateFormat());
    m_timeDateLabelsCheckBox->setChecked(CorePreferences::useSpecialTimeDateLabels.value());
    m_thermometerCheckBox->setChecked(Preferences::showThermometer.value());
    const bool customTime = CorePreferences::useCustomTimeFormat.value();
    m_timeKindCombo->setCurrentIndex(customTime ? 1 : 0);
    m_customTimeCombo->setCurrentText(CorePreferences::customTimeFormat());
    // findData() gives -1 for a number that is not offered; the combo then shows nothing, and
    // onThumbnailSizeChanged() returns without storing.
    m_thumbnailSizeCombo->setCurrentIndex(m_thumbnailSizeCombo->findData(Preferences::thumbnailImageLines.value()));
    m_thumbnailShowNameCheckBox->setChecked(Preferences::thumbnailShowName.value());
    m_thumbnailShowSizeCheckBox->setChecked(Preferences::thumbnailShowSize.value());
    m_thumbnailShowTimeCheckBox->setChecked(Preferences::thumbnailShowTime.value());
    m_thumbnailsForImagesCheckBox->setChecked(Preferences::thumbnailsForImages.value());
    m_thumbnailsForPdfsCheckBox->setChecked(Preferences::thumbnailsForPdfs.value());
    m_showDotDotCheckBox->setChecked(Preferences::showDotDot.value());
    m_showHelpButtonsCheckBox->setChecked(Preferences::showHelpButtons.value());
    m_orderingCombo->setCurrentIndex(Preferences::drivesBeforeBookmarks.value() ? 1 : 0);
    m_spacingCombo->setCurrentIndex(m_spacingCombo->findData(Preferences::textSpacing.value()));
    const bool highlight = Preferences::fileTypeHighlightOn.value();
    m_fileTypeColorCheckBox->setChecked(highlight);
    // The click handler does not run for setChecked(), so the edit has to be enabled or disabled
    // here as well.
    m_fileTypeColorEdit->setEnabled(highlight);
    m_fileTypeColorEdit->setText(Preferences::fileTypeHighlightDef.value());
    m_semitransparentCheckBox->setChecked(Preferences::semitransparentHiddenItems.value());
    // By the stored name, not the shown word, which depends on the language.
    m_iconThemeCombo->setCurrentIndex(m_iconThemeCombo->findData(Preferences::instance()->iconTheme()));
    m_dirsInBracketsCheckBox->setChecked(Preferences::dirsInBrackets.value());
    // Rebuilt, so that a theme file shows under its own entry.
    m_styleCombo->updateValues();
    // Called directly because the combos signal only a change of index: with the system format
    // stored and entry 0 already current, onFormatKindChanged() does not run, and both editors
    // would stay visible.
    updateFormatEditors(true, customDate);
    updateFormatEditors(false, customTime);
}

// Sets texts only; the entries, their data and the selection stay, so no currentIndexChanged
// handler runs.
void AppearancePreferencesPage::retranslate()
{
    for (int i = 0; i < m_thumbnailSizeCombo->count(); ++i)
        m_thumbnailSizeCombo->setItemText(i, tr("%n line(s)", nullptr, m_thumbnailSizeCombo->itemData(i).toInt()));
    // One name for each spacing from -2 to 2, in that order: the third, Medium, is spacing 0.
    static const char* const spacings[] = {QT_TR_NOOP("Very small"), QT_TR_NOOP("Small"), QT_TR_NOOP("Medium"),
                                           QT_TR_NOOP("Large"), QT_TR_NOOP("Very large")};
    for (int i = 0; i < int(std::size(spacings)); ++i)
        m_spacingCombo->setItemText(i, tr(spacings[i]));
    m_orderingCombo->setItemText(0, tr("Drives after bookmarks"));
    m_orderingCombo->setItemText(1, tr("Bookmarks after drives"));
}

void AppearancePreferencesPage::onCustomizeThermometerButtonClicked()
{
    // open() returns at once, so the dialog cannot be a local variable: it lives on the heap, and
    // WA_DeleteOnClose deletes it when it is closed.
    auto* dialog = new CustomizeThermometerDialog(parentWindow());
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->open();
}

// Starts the choice from the font in use. The button's text is not set here, as it follows
// applicationFontChanged.
void AppearancePreferencesPage::onApplicationFontButtonClicked()
{
    bool ok = false;
    const QFont font =
        WidgetUtils::execFontDialog(m_parentWindow, tr("Application font"), QApplication::font(), false, ok);
    // Unless ok is set the returned font is ignored, so leaving the dialog without a choice
    // changes nothing.
    if (ok)
        Preferences::setApplicationFont(font);
}

// Starts from the stored fixed-width font; the button takes both its text and its own font from
// fixedWidthFontChanged.
void AppearancePreferencesPage::onFixedWidthFontButtonClicked()
{
    bool ok = false;
    const QFont font =
        WidgetUtils::execFontDialog(m_parentWindow, tr("Fixed-width font"), Preferences::fixedWidthFont(), true, ok);
    if (ok)
        Preferences::setFixedWidthFont(font);
}

void AppearancePreferencesPage::onThumbnailSizeChanged()
{
    // Without a selected entry, currentData() would convert to 0 lines.
    if (m_thumbnailSizeCombo->currentIndex() < 0)
        return;
    PreferencesRows::setAndNotify(Preferences::thumbnailImageLines, m_thumbnailSizeCombo->currentData().toInt());
}

// Stores the spacing, has the layouts measured again and then announces the change. The value goes
// first, since size hints asked for afterwards have to see it.
void AppearancePreferencesPage::onSpacingChanged()
{
    if (m_spacingCombo->currentIndex() < 0)
        return;
    Preferences::textSpacing.setValue(m_spacingCombo->currentData().toInt());
    // Line heights derive from the spacing.
    const QWidgetList widgets = QApplication::allWidgets();
    // updateGeometry() tells the layout around a widget that its size hint may have changed;
    // without it, widgets could keep the heights worked out for the old spacing. The loop covers
    // all windows, not just this page.
    for (QWidget* widget : widgets)
        widget->updateGeometry();
    PreferencesRows::notifyChanged();
}

// Reached by clicks only, so the notice does not appear when initialize() sets the box.
void AppearancePreferencesPage::onShowHelpButtonsChecked(bool on)
{
    Preferences::showHelpButtons.setValue(on);
    // Help buttons follow the value at the next start.
    PreferencesUtils::showApplicationMustBeRestartedNotice(m_parentWindow);
}

}
