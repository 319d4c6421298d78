/*
 * Loads, applies, resets and stores the preferences and turns them into what the interface works
 * with: fonts, pixel sizes, palette, icon theme, translations and file type colours. The static
 * methods share the one object from instance(), which holds the derived state and sends the
 * signals. At start load() reads the values first, because the style, the font and the translation
 * applied after them depend on them. Line height comes from the application font, and the other
 * pixel sizes are computed from it on request. PhantomStyle gets its button shape through
 * properties set on the application object, which updateButtonStyle refreshes when the font or a
 * factor changes.
 */
#include "gui/foundation/preferences.h"

#include "core/paths/logger.h"
#include "core/paths/pathinfo.h"
#include "core/paths/pathutils.h"
#include "core/paths/processutils.h"
#include "core/services/bookmarks.h"
#include "core/services/corepreferences.h"
#include "core/services/preferencekeys.h"
#include "core/tasks/coreobjects.h"
#include "gui/foundation/desktopentry.h"
#include "gui/foundation/iconprovider.h"
#include "gui/foundation/phantomstyle.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDate>
#include <QDateTime>
#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFontDatabase>
#include <QFontMetrics>
#include <QIcon>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLocale>
#include <QNetworkProxyFactory>
#include <QRegularExpression>
#include <QScreen>
#include <QSettings>
#include <QStyle>
#include <QTranslator>

#include <algorithm>
#include <cmath>

namespace OB {

namespace {

// The theme every theme falls back to; it has hardly an icon of a file type.
const QString fallbackIconTheme = QStringLiteral("hicolor");

// The first installed theme, in search order and by name, that has icons of
// file types. Cursor themes and the like list no such folder.
QString installedIconTheme()
{
    // The order of the search paths outranks the name: a theme in an earlier folder wins over all
    // in later ones.
    const QStringList folders = QIcon::themeSearchPaths();
    for (const QString& folder : folders) {
        const QFileInfoList themes =
            QDir(folder).entryInfoList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name | QDir::IgnoreCase);
        for (const QFileInfo& theme : themes) {
            if (theme.fileName() == fallbackIconTheme)
                continue;
            QFile index(theme.filePath() + QStringLiteral("/index.theme"));
            // A folder without a readable index.theme is not taken for a theme.
            if (!index.open(QIODevice::ReadOnly | QIODevice::Text))
                continue;
            while (!index.atEnd()) {
                const QByteArray line = index.readLine();
                // The key must start the line, so a key that merely ends in "Directories", such as
                // ScaledDirectories, does not match.
                if (line.startsWith("Directories=") && line.contains("mimetypes"))
                    return theme.fileName();
            }
        }
    }
    // An empty result tells applyIconTheme to leave the theme as it is.
    return QString();
}

const QString applicationFontKey = QStringLiteral("Preferences/ApplicationFont");
const QString fixedWidthFontKey = QStringLiteral("Preferences/FixedWidthFont");
const QString thumbnailedDirsKey = QStringLiteral("Preferences/ThumbnailedDirs");
const QString highDpiScaleFactorRoundingKey = QStringLiteral("HighDpiScaleFactorRounding");

// Items this many days old and older have the coolest colour.
constexpr double thermometerDays = 1095;

// Back to the default and the key removed, also where the value already
// equals the default but a key is left in the store.
template <class T, class S>
void resetValue(PreferencesValue<T, S>& value)
{
    value.setValue(value.defaultValue());
    value.save();
}

// Factors of the button style: a stored value above 0.5, or one that is no
// number, is taken for a mistake and goes back to the default.
void loadButtonFactor(PreferencesValue<double>& value)
{
    value.load();
    // Written as a negation because every comparison with NaN is false, so NaN is caught along
    // with values such as 0.6. A negative number passes here; PhantomStyle treats it as 0 when
    // painting.
    if (!(value.value() <= 0.5))
        resetValue(value);
}

// The order is the preference: the generic command name comes before the terminals of particular
// desktops.
QString getDefaultTerminal()
{
    return ProcessUtils::findExistingCommand({QStringLiteral("x-terminal-emulator"), QStringLiteral("konsole"),
                                           QStringLiteral("gnome-terminal"), QStringLiteral("xfce4-terminal"),
                                           QStringLiteral("lxterminal")});
}

// The command of the desktop's application for plain text, taken only from
// the entries of the XDG application folders, without field codes; else the
// first editor of a fixed list that is installed.
QString getDefaultTextEditor()
{
    const QByteArray output =
        ProcessUtils::readProcessStdOut(QStringLiteral("gio"), {QStringLiteral("mime"), QStringLiteral("text/plain")});
    if (!output.isEmpty()) {
        // Two parts mean there was text both before and after the heading. Output without the
        // heading gives a single part and leads to the fixed list below.
        const QStringList parts =
            QString::fromUtf8(output).split(QStringLiteral("Recommended applications:"), Qt::SkipEmptyParts);
        if (parts.size() == 2) {
            const QStringList ids = parts.at(1).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
            // Goes through the recommended applications in the order given. One without a usable
            // entry or command is passed over and the next one is tried.
            for (const QString& id : ids) {
                const QString entry = DesktopEntry::findApplication(id.trimmed());
                if (entry.isEmpty())
                    continue;
                const QString command = DesktopEntry::commandWithoutFieldCodes(entry);
                if (!command.isEmpty())
                    return command;
            }
        }
    }
    return ProcessUtils::findExistingCommand({QStringLiteral("gedit"), QStringLiteral("kate"),
                                           QStringLiteral("mousepad"), QStringLiteral("leafpad"),
                                           QStringLiteral("io.elementary.code"), QStringLiteral("xed"),
                                           QStringLiteral("nano"), QStringLiteral("vi")});
}

// Every 'd', 'M' and 'y' of a date format marked, so that the names put in
// later are not taken for format letters.
QString protectPattern(QString pattern)
{
    // "dd.MM.yyyy" becomes "%d%d.%M%M.%y%y%y%y". Each replacement adds only a percent sign, so the
    // later ones cannot hit what the earlier ones put in.
    return pattern.replace(QLatin1Char('d'), QStringLiteral("%d"))
        .replace(QLatin1Char('M'), QStringLiteral("%M"))
        .replace(QLatin1Char('y'), QStringLiteral("%y"));
}

// Replaces the protected pattern by the widest of the texts that the pattern
// gives for `count` dates from 1 January 2000 on, one step apart.
void replaceWidestName(QString& text, const QString& pattern, int count, bool months)
{
    const QString protectedPattern = protectPattern(pattern);
    // Spares the measuring when the format has no such name.
    if (!text.contains(protectedPattern))
        return;
    const QFontMetrics metrics(QApplication::font());
    // Seven days in a row cover every weekday and twelve months every month name, whatever the
    // first date is.
    const QDate first(2000, 1, 1);
    QString widest;
    // Below any real width, so the first name is always taken, even if it measures 0.
    int widestWidth = -1;
    for (int i = 0; i < count; ++i) {
        const QDate date = months ? first.addMonths(i) : first.addDays(i);
        const QString name = date.toString(pattern);
        const int width = metrics.horizontalAdvance(name);
        if (width > widestWidth) {
            widest = name;
            widestWidth = width;
        }
    }
    text.replace(protectedPattern, widest);
}

// A letter that stands alone, as in "d.M", can give one or two digits, so it becomes the two-digit
// text. In "dd" each of the two letters becomes one zero. Both end up as "00".
void replaceDigits(QString& text, const QString& letter, const QString& once)
{
    if (text.count(letter) == 1)
        text.replace(letter, once);
    else
        text.replace(letter, QStringLiteral("0"));
}

// A colour of a theme file: a text the toolkit reads as a colour, or an array
// of red, green, blue and maybe alpha, each 0..255; anything else is invalid.
QColor themeColor(const QJsonValue& value)
{
    // A text that cannot be read as a colour gives an invalid one, which setColorGroup skips.
    if (value.isString())
        return QColor::fromString(value.toString());
    if (!value.isArray())
        return QColor();
    const QJsonArray array = value.toArray();
    if (array.size() != 3 && array.size() != 4)
        return QColor();
    // Black and opaque to start with. An array of three leaves alpha at 255, and an element that
    // is skipped in the loop keeps the value given here.
    int components[4] = {0, 0, 0, 255};
    for (qsizetype i = 0; i < array.size(); ++i) {
        const QJsonValue element = array.at(i);
        const double number = element.toDouble();
        // An element that is no whole number counts as 0.
        if (!element.isDouble() || std::floor(number) != number)
            continue;
        // One whole number out of range spoils the entire colour, while an element that is no
        // whole number is skipped before this test. [255, "x", 0] is therefore plain red, but
        // [255, 300, 0] is invalid.
        if (number < 0 || number > 255)
            return QColor();
        components[i] = int(number);
    }
    return QColor(components[0], components[1], components[2], components[3]);
}

// Sets the roles that the object names with a valid colour in the groups.
void setColorGroup(QPalette& palette, const QJsonValue& value, std::initializer_list<QPalette::ColorGroup> groups)
{
    // Only these roles can be set by a theme file. Others, such as Light, Mid and Shadow, keep the
    // colour from the style's standard palette.
    static const struct
    {
        const char* name;
        QPalette::ColorRole role;
    } roles[] = {
        {"Window", QPalette::Window},
        {"WindowText", QPalette::WindowText},
        {"Base", QPalette::Base},
        {"AlternateBase", QPalette::AlternateBase},
        {"ToolTipBase", QPalette::ToolTipBase},
        {"ToolTipText", QPalette::ToolTipText},
        {"Text", QPalette::Text},
        {"Button", QPalette::Button},
        {"ButtonText", QPalette::ButtonText},
        {"BrightText", QPalette::BrightText},
        {"Link", QPalette::Link},
        {"LinkVisited", QPalette::LinkVisited},
        {"Highlight", QPalette::Highlight},
        {"HighlightedText", QPalette::HighlightedText},
        {"PlaceholderText", QPalette::PlaceholderText},
    };
    // A missing section, or one that is no object, turns into an empty object and leaves the
    // palette untouched.
    const QJsonObject object = value.toObject();
    if (object.isEmpty())
        return;
    for (const auto& entry : roles) {
        // A role the theme does not name gives an undefined value and so an invalid colour, and
        // keeps what it had before.
        const QColor color = themeColor(object.value(QLatin1String(entry.name)));
        if (!color.isValid())
            continue;
        for (QPalette::ColorGroup group : groups)
            palette.setColor(group, entry.role, color);
    }
}

}

Preferences::Preferences(QObject* parent)
    : QObject(parent)
    , m_appTranslator(std::make_unique<QTranslator>())
    , m_qtTranslator(std::make_unique<QTranslator>())
{
    // Taken before load() puts the stored font on the application, so it remains the toolkit's
    // font, two points larger. reset() and resetFontSize() go back to it.
    m_defaultFont = QApplication::font();
    m_defaultFont.setPointSizeF(m_defaultFont.pointSizeF() + 2);
    // Has to be set before the value is loaded or reset, since the default depends on the
    // computer's locale.
    language.setDefaultValue(defaultLanguage(QLocale::system().name()));
    // Accepts a font stored as a QFont as well as a text that QFont can parse.
    const PreferenceKeys::Check font = [](const QVariant& value) {
        QFont parsed;
        return value.typeId() == QMetaType::QFont
               || (value.typeId() == QMetaType::QString && parsed.fromString(value.toString()));
    };
    PreferenceKeys::declare(applicationFontKey, font);
    PreferenceKeys::declare(fixedWidthFontKey, font);
    PreferenceKeys::declare(thumbnailedDirsKey, &PreferenceKeys::holdsTexts);
    // Programs this computer has: another one's choice is no choice here.
    PreferenceKeys::declareProgram(terminal.key());
    PreferenceKeys::declareProgram(textEditor.key());
    // A choice from a list is one of its entries, also where the preferences
    // dialog does not show the list (or nothing but the program sets it).
    PreferenceKeys::declareRange(thumbnailMode.key(), int(ThumbnailMode::RememberForFolders),
                                 int(ThumbnailMode::DoNotRemember));
    PreferenceKeys::declareRange(sortingMode.key(), int(SortingMode::RememberForFolders),
                                 int(SortingMode::DoNotRemember));
    PreferenceKeys::declareRange(tabsMode.key(), int(TabsMode::NoTabs), int(TabsMode::DoNotRestoreTabs));
    PreferenceKeys::declareRange(textElideMode.key(), Qt::ElideLeft, Qt::ElideNone);
    for (const QString& key : {changeLocationActionPosition.key(), backwardAndForwardActionsPosition.key(),
                               goToParentActionPosition.key(), bookmarkActionPosition.key()})
        PreferenceKeys::declareRange(key, int(ActionPosition::NotShown), int(ActionPosition::MainToolBar));
    PreferenceKeys::declareRange(goBackOrForwardMode.key(), int(GoBackOrForwardMode::GoToFolder),
                                 int(GoBackOrForwardMode::GoToItem));
    PreferenceKeys::declareRange(proxyServerConfiguration.key(), int(ProxyServerConfiguration::NoProxy),
                                 int(ProxyServerConfiguration::SystemConfiguration));
    // No page edits it, but the button bar turns it into pixels.
    PreferenceKeys::declareRange(angledButtonDisplacement.key(), 0, mostAngledButtonDisplacement);
    // The sizes the zoom steps and the appearance page go through.
    PreferenceKeys::declareRange(thumbnailImageLines.key(), minimumThumbnailLines, maximumThumbnailLines);
    // A text line under a thumbnail for each of its name, size and time.
    PreferenceKeys::declareRange(thumbnailTextLines.key(), 1, 3);
    // Paths of theme files the user added one by one.
    PreferenceKeys::declareListLength(customThemes.key(), maxCustomThemes);
    PreferenceKeys::declareTextLength(customThemes.key(), maxThemePathLength);
    // A built-in theme's name or a theme file's path.
    PreferenceKeys::declareTextLength(applicationTheme.key(), maxThemePathLength);
    // Only a language there is a translation for, as the language list offers.
    PreferenceKeys::declare(language.key(), [](const QVariant& value) {
        // "de" and "pt_BR" match, "DE" and "../de" do not. The form is tested first because
        // translationExists builds a file name from the text.
        static const QRegularExpression code(QStringLiteral("^[a-z]{2,3}(_[A-Z]{2})?$"));
        return value.typeId() == QMetaType::QString && code.match(value.toString()).hasMatch()
               && translationExists(value.toString());
    });
}

Preferences::~Preferences()
{
    // The per-folder thumbnail and sorting choices are written when this object ends, so the
    // settings object must still exist at that time. load() reads both back.
    CoreObjects::settings()->setValue(thumbnailedDirsKey, m_folderViewMemory.thumbnailedDirs());
    m_folderViewMemory.writeSortingFile(sortingFileName());
}

// The order matters: the steps after loadValues() read the loaded values, and the date pattern at
// the end is measured in the font set further up.
void Preferences::load()
{
    Preferences* self = instance();
    loadValues();
    // Hands the loaded definition on to the table of file type colours, which does not read the
    // store itself.
    applyFileTypeHighlight(fileTypeHighlightDef.value());
    applyStyle();

    QSettings* settings = CoreObjects::settings();
    const QFont font = settings->value(applicationFontKey, self->m_defaultFont).value<QFont>();
    applyApplicationFont(font);
    // Without a stored fixed-width font, one is derived from the application font just read, so
    // both start at the same size.
    const QVariant fixedWidth = settings->value(fixedWidthFontKey);
    self->m_fixedWidthFont = fixedWidth.isValid() ? fixedWidth.value<QFont>() : systemFixedWidthFont(font);

    // Comes after loading, so that a stored choice is kept and only an empty one is filled in.
    detectDesktopPrograms();

    self->m_folderViewMemory.addThumbnailedDirs(settings->value(thumbnailedDirsKey).toStringList());
    self->m_folderViewMemory.readSortingFile(sortingFileName());

    self->applyIconTheme();
    applyTranslation();
    updateWidestDatePattern();
}

// A new preference usually needs a line both here and in resetValues().
void Preferences::loadValues()
{
    alternatingBackground.load();
    // These two factors may not exceed 0.5. The displacement below is loaded as it is and limited
    // on use by angledButtonFactor().
    loadButtonFactor(roundedButtons);
    loadButtonFactor(buttonGradient);
    angledButtonDisplacement.load();
    terminal.load();
    textEditor.load();
    language.load();
    applicationTheme.load();
    customThemes.load();
    askBeforeDrop.load();
    autoMinimizeTasks.load();
    wrapLinesInTextView.load();
    thumbnailMode.load();
    sortingMode.load();
    hiddenItemsShown.load();
    persistentSelection.load();
    clearSelectionAfterUse.load();
    tabsMode.load();
    m_iconTheme.load();
    dirsInBrackets.load();
    thumbnailImageLines.load();
    thumbnailTextLines.load();
    thumbnailShowName.load();
    thumbnailShowSize.load();
    thumbnailShowTime.load();
    updatesCheckPeriodicity.load();
    textElideMode.load();
    refreshPeriod.load();
    textSpacing.load();
    mainToolBarVisible.load();
    openNewDriveDialog.load();
    changeLocationActionPosition.load();
    backwardAndForwardActionsPosition.load();
    goToParentActionPosition.load();
    bookmarkActionPosition.load();
    goBackOrForwardMode.load();
    displayPermissions.load();
    thumbnailCacheLimit.load();
    thumbnailsForImages.load();
    thumbnailsForPdfs.load();
    thumbnailLifetimeMinutes.load();
    drivesBeforeBookmarks.load();
    proxyServerConfiguration.load();
    showHelpButtons.load();
    useSwipeGestures.load();
    showThermometer.load();
    thermometerHottestColor.load();
    thermometerCoolestColor.load();
    showDotDot.load();
    semitransparentHiddenItems.load();
    useNativeMenuBar.load();
    fileTypeHighlightOn.load();
    fileTypeHighlightDef.load();
}

void Preferences::reset()
{
    Preferences* self = instance();
    // Comes first because the steps below read the values: setting the font recomputes the button
    // shape from them, and the style and translation take the theme and language from them.
    resetValues();
    CoreObjects::bookmarks()->reset();
    setApplicationFont(self->m_defaultFont);
    setFixedWidthFont(systemFixedWidthFont(self->m_defaultFont));
    applyStyle();
    applyTranslation();
    updateWidestDatePattern();
}

void Preferences::resetValues()
{
    resetValue(alternatingBackground);
    resetValue(roundedButtons);
    resetValue(buttonGradient);
    resetValue(angledButtonDisplacement);
    resetValue(terminal);
    resetValue(askBeforeDrop);
    resetValue(autoMinimizeTasks);
    resetValue(wrapLinesInTextView);
    resetValue(thumbnailMode);
    resetValue(sortingMode);
    resetValue(hiddenItemsShown);
    resetValue(persistentSelection);
    resetValue(clearSelectionAfterUse);
    resetValue(tabsMode);
    resetValue(language);
    resetValue(applicationTheme);
    resetValue(customThemes);
    resetValue(m_iconTheme);
    resetValue(dirsInBrackets);
    resetValue(thumbnailImageLines);
    resetValue(thumbnailTextLines);
    resetValue(thumbnailShowName);
    resetValue(thumbnailShowSize);
    resetValue(thumbnailShowTime);
    resetValue(updatesCheckPeriodicity);
    resetValue(textElideMode);
    resetValue(refreshPeriod);
    resetValue(textSpacing);
    resetValue(thumbnailCacheLimit);
    resetValue(thumbnailsForImages);
    resetValue(thumbnailsForPdfs);
    resetValue(thumbnailLifetimeMinutes);
    resetValue(mainToolBarVisible);
    resetValue(developerMode);
    resetValue(drivesBeforeBookmarks);
    resetValue(displayPermissions);
    resetValue(showHelpButtons);
    resetValue(useSwipeGestures);
    resetValue(showThermometer);
    resetValue(thermometerHottestColor);
    resetValue(thermometerCoolestColor);
    resetValue(proxyServerConfiguration);
    resetValue(openNewDriveDialog);
    resetValue(changeLocationActionPosition);
    resetValue(backwardAndForwardActionsPosition);
    resetValue(goToParentActionPosition);
    resetValue(bookmarkActionPosition);
    resetValue(goBackOrForwardMode);
    resetValue(showDotDot);
    resetValue(semitransparentHiddenItems);
    resetValue(fileTypeHighlightOn);
    resetValue(fileTypeHighlightDef);
    // Resetting the value alone would leave the former colours in the table that
    // fileTypeHighlight() asks.
    applyFileTypeHighlight(fileTypeHighlightDef.value());
    // The editor and the terminal are found again rather than left empty.
    resetValue(textEditor);
    detectDesktopPrograms();
    resetValue(useNativeMenuBar);
}

// Only empty values are filled, so a program the user has chosen stays.
void Preferences::detectDesktopPrograms()
{
    if (textEditor.value().isEmpty())
        textEditor.setValue(getDefaultTextEditor());
    if (terminal.value().isEmpty())
        terminal.setValue(getDefaultTerminal());
}

// --- High-DPI rounding ---

int Preferences::highDpiScaleFactorRounding()
{
    // Uses a QSettings of its own, so the policy can be read without CoreObjects::settings().
    const QSettings settings;
    bool ok = false;
    const int policy = settings.value(highDpiScaleFactorRoundingKey).toInt(&ok);
    // A missing key and a value that is no number both give 0.
    return ok ? policy : 0;
}

void Preferences::setHighDpiScaleFactorRounding(int policy)
{
    QSettings settings;
    settings.setValue(highDpiScaleFactorRoundingKey, policy);
}

// --- Metrics ---

int Preferences::fontHeight()
{
    // Measured by applyApplicationFont(), so this and every size computed from it are meaningful
    // only after load().
    return instance()->m_fontHeight;
}

int Preferences::spaceWidth()
{
    return instance()->m_spaceWidth;
}

int Preferences::itemIconSize()
{
    return fontHeight();
}

int Preferences::actionIconSize()
{
    // Rounded to the nearest pixel: a font height of 21 gives 16.8 and so 17.
    return int(std::lround(fontHeight() * 0.8));
}

int Preferences::thermometerSize()
{
    // Cut off instead of rounded: a height of 21 gives 18.9 and so 18.
    return int(itemIconSize() * 0.9);
}

int Preferences::thumbnailMargin()
{
    return fontHeight() / 4;
}

int Preferences::verticalTextMargin()
{
    // fontHeight + 2 * margin >= 1, rounded up to a whole pixel.
    const int lowest = -((fontHeight() - 1) / 2);
    // A negative text spacing can make the margin negative, down to the lowest value. At a font
    // height of 20 that is -9, which leaves a line of 2 pixels; at 21 it is -10, which leaves 1.
    return std::max(textSpacing.value() + 3, lowest);
}

int Preferences::baseLineHeight()
{
    // A font height of 20 with a spacing of 0 has a margin of 3 and gives a line of 26. The lower
    // bound of 1 keeps sizes computed from it positive.
    return std::max(fontHeight() + 2 * verticalTextMargin(), 1);
}

int Preferences::baseWidgetHeight()
{
    return baseLineHeight();
}

int Preferences::thumbnailImageLineCount()
{
    return std::max(thumbnailImageLines.value(), 1);
}

double Preferences::angledButtonFactor()
{
    // The store may hold anything a hand put there; pixels are ints.
    const double factor = angledButtonDisplacement.value();
    // The test is false for NaN too, so NaN and negative numbers both give 0.
    return factor >= 0 ? std::min(factor, mostAngledButtonDisplacement) : 0.0;
}

int Preferences::thumbnailHeight()
{
    // With four lines of 26 pixels and a font height of 20, the margin is 5 and the height 4 * 26
    // - 2 * 5 = 94.
    return std::max(thumbnailImageLineCount() * baseLineHeight() - 2 * thumbnailMargin(), 1);
}

int Preferences::thumbnailWidth()
{
    return thumbnailHeight();
}

double Preferences::thumbnailScale()
{
    return 1.0;
}

int Preferences::minimumFontPointSize()
{
    return 6;
}

// Takes parts of the full primary screen, including any area that panels cover: factors of 0.5 on
// 1920 x 1080 give 960 x 540.
QSize Preferences::relativeScreenSize(double widthFactor, double heightFactor)
{
    const QScreen* screen = QGuiApplication::primaryScreen();
    // Without a screen the result is an invalid size, which callers have to expect.
    if (!screen)
        return QSize();
    const QSize size = screen->size();
    return QSize(int(std::lround(size.width() * widthFactor)), int(std::lround(size.height() * heightFactor)));
}

// --- Zoom ---

void Preferences::setFontPointSize(int size)
{
    // Makes decreaseFontSize() stop at the smallest size. It also catches a font sized in pixels,
    // whose point size Qt reports as -1.
    if (size < minimumFontPointSize())
        return;
    Preferences* self = instance();
    QFont font = QApplication::font();
    font.setPointSize(size);
    // Sets the font on the application first, because the line that stores it reads it back from
    // there.
    applyApplicationFont(font);
    // The fixed-width font takes the same size, so both kinds of text zoom together.
    self->m_fixedWidthFont.setPointSize(size);
    QSettings* settings = CoreObjects::settings();
    settings->setValue(applicationFontKey, QApplication::font());
    settings->setValue(fixedWidthFontKey, self->m_fixedWidthFont);
    // Comes before the signals, so that receivers who fetch their icons again do not get ones made
    // for the old font height.
    IconProvider::clearCaches();
    emit self->applicationFontChanged();
    emit self->fixedWidthFontChanged(self->m_fixedWidthFont);
}

void Preferences::increaseFontSize()
{
    setFontPointSize(QApplication::font().pointSize() + 1);
}

void Preferences::decreaseFontSize()
{
    setFontPointSize(QApplication::font().pointSize() - 1);
}

void Preferences::resetFontSize()
{
    setFontPointSize(instance()->m_defaultFont.pointSize());
}

void Preferences::setThumbnailSize(int lines)
{
    lines = std::clamp(lines, minimumThumbnailLines, maximumThumbnailLines);
    // At either end of the range a further step changes nothing, and no signal is sent.
    if (lines == thumbnailImageLines.value())
        return;
    thumbnailImageLines.setValue(lines);
    emit instance()->changed();
}

void Preferences::increaseThumbnailSize()
{
    setThumbnailSize(thumbnailImageLines.value() + 1);
}

void Preferences::decreaseThumbnailSize()
{
    setThumbnailSize(thumbnailImageLines.value() - 1);
}

void Preferences::resetThumbnailSize()
{
    thumbnailImageLines.setValue(thumbnailImageLines.defaultValue());
    emit instance()->changed();
}

// --- Setters that notify ---

void Preferences::setRefreshPeriod(int milliseconds)
{
    refreshPeriod.setValue(milliseconds);
    emit instance()->refreshPeriodChanged(milliseconds);
}

void Preferences::setAlternatingBackground(bool on)
{
    alternatingBackground.setValue(on);
    emit instance()->changed();
}

// --- Widget style, theme and palette ---

void Preferences::applyStyle()
{
    const QString name = PhantomStyle::styleName();
    // Qt returns null when no style of this name can be created. No theme is applied then, as a
    // theme builds on the style's standard palette.
    if (!QApplication::setStyle(name)) {
        qCritical() << "Error: loading of style" << name << "failed";
        return;
    }
    // A theme that cannot be loaded is replaced by Light, and a successful applyTheme() also makes
    // Light the stored choice.
    if (!applyTheme(applicationTheme.value()))
        applyTheme(QStringLiteral("Light"));
}

bool Preferences::applyTheme(const QString& theme)
{
    // Icons follow the palette.
    IconProvider::clearCaches();
    // A slash marks the path of a theme file the user added. A plain name such as "Light" stands
    // for themes/Light.json next to the program.
    const QString fileName = theme.contains(QLatin1Char('/'))
                                 ? theme
                                 : QStringLiteral("%1/%2.json").arg(themesDir(), theme);
    QFile file(fileName);
    QJsonObject object;
    if (file.open(QIODevice::ReadOnly | QIODevice::Text)) {
        object = QJsonDocument::fromJson(file.readAll()).object();
        file.close();
    }
    // Covers an unreadable file, broken JSON, a document that is no object and an empty object
    // alike. The palette and the stored theme stay as they were.
    if (object.isEmpty()) {
        qCritical() << "Error: Loading of theme" << theme << "failed.";
        return false;
    }

    // Starts from the style's palette and not the current one, so no colour of the previous theme
    // is left over.
    QPalette palette = QApplication::style()->standardPalette();
    // "Normal" goes to all three groups first, and the other two sections then override their own
    // group. In another order it would wipe out their colours. A role without an entry under
    // "Disabled" therefore looks the same disabled as enabled, if "Normal" names it.
    setColorGroup(palette, object.value(QLatin1String("Normal")),
                  {QPalette::Active, QPalette::Inactive, QPalette::Disabled});
    setColorGroup(palette, object.value(QLatin1String("Inactive")), {QPalette::Inactive});
    setColorGroup(palette, object.value(QLatin1String("Disabled")), {QPalette::Disabled});
    QApplication::setPalette(palette);
    // Reached only after the theme has loaded, so a broken theme is never remembered as the
    // choice.
    if (theme != applicationTheme.value())
        applicationTheme.setValue(theme);
    emit instance()->paletteChanged(QApplication::palette());
    return true;
}

QString Preferences::themesDir()
{
    return QCoreApplication::applicationDirPath() + QStringLiteral("/themes");
}

void Preferences::updateButtonStyle()
{
    const double height = baseWidgetHeight();
    qApp->setProperty(PhantomStyle::buttonRoundingProperty(), height * roundedButtons.value());
    qApp->setProperty(PhantomStyle::buttonGradientProperty(), buttonGradient.value());
    qApp->setProperty(PhantomStyle::angledDisplacementProperty(), height * angledButtonFactor());
}

void Preferences::applyButtonStyle()
{
    updateButtonStyle();
    const QWidgetList widgets = QApplication::allWidgets();
    // The style reads the properties while painting, and setting them on the application repaints
    // nothing, so every widget is asked to.
    for (QWidget* widget : widgets)
        widget->update();
}

void Preferences::setRoundedButtons(double factor)
{
    roundedButtons.setValue(factor);
    applyButtonStyle();
}

void Preferences::setButtonGradient(double factor)
{
    buttonGradient.setValue(factor);
    applyButtonStyle();
}

// --- Helpers ---

bool Preferences::hasAlternatedBackground(int row)
{
    return alternatingBackground.value() && row % 2 != 0;
}

QString Preferences::formatDirName(const QString& name)
{
    return dirsInBrackets.value() ? QStringLiteral("[%1]").arg(name) : name;
}

bool Preferences::providesThumbnail(const Path& path)
{
    if (thumbnailsForImages.value() && CorePreferences::hasImageExtension(path))
        return true;
    return thumbnailsForPdfs.value() && path.fileExtension().compare(QLatin1String("pdf"), Qt::CaseInsensitive) == 0;
}

QColor Preferences::thermometerColor(const QDateTime& time)
{
    return thermometerColor(time, QDateTime::currentDateTimeUtc());
}

QColor Preferences::thermometerColor(const QDateTime& time, const QDateTime& now)
{
    // An item without a valid time gets an invalid colour.
    if (!time.isValid())
        return QColor();
    // Whole days only, so everything younger than 24 hours counts as 0 and gets the hottest
    // colour.
    const qint64 days = time.msecsTo(now) / (24 * 3600 * 1000);
    // A logarithmic scale that spends more of its range on recent times: 0 days give 0, 30 days
    // about 0.19, 365 days about 0.71 and 1095 days 1.
    double t = std::log10(double(days) / 30 + 1) / std::log10(thermometerDays / 30 + 1);
    // A time in the future gives a negative number or none at all.
    if (!(t > 0))
        t = 0;
    else if (t > 1)
        t = 1;
    const QColor hottest = thermometerHottestColor.value();
    const QColor coolest = thermometerCoolestColor.value();
    // t is the share of the coolest colour, so an item of 30 days is about four fifths the hottest
    // one.
    const auto mix = [t](float cool, float hot) { return float(cool * t + hot * (1 - t)); };
    return QColor::fromRgbF(mix(coolest.redF(), hottest.redF()), mix(coolest.greenF(), hottest.greenF()),
                            mix(coolest.blueF(), hottest.blueF()), mix(coolest.alphaF(), hottest.alphaF()));
}

QString Preferences::widestDatePattern()
{
    return instance()->m_widestDatePattern;
}

void Preferences::updateWidestDatePattern()
{
    // For "d MMMM yyyy" the text goes from "%d %M%M%M%M %y%y%y%y" to something like "00 September
    // 0000", with the month name that is widest in the application font.
    QString text = protectPattern(CorePreferences::effectiveDateFormat());
    // The four-letter patterns have to come before the three-letter ones, which would otherwise
    // match inside them and leave one marked letter over.
    replaceWidestName(text, QStringLiteral("dddd"), 7, false);
    replaceWidestName(text, QStringLiteral("ddd"), 7, false);
    replaceWidestName(text, QStringLiteral("MMMM"), 12, true);
    replaceWidestName(text, QStringLiteral("MMM"), 12, true);
    // The names are done by now, so the marked letters that remain stand for numbers.
    replaceDigits(text, QStringLiteral("%d"), QStringLiteral("00"));
    replaceDigits(text, QStringLiteral("%M"), QStringLiteral("00"));
    text.replace(QStringLiteral("%y"), QStringLiteral("0"));
    instance()->m_widestDatePattern = text;
}

// Gives one sample for each form a time can be shown in, including the special labels only when
// they are switched on.
QStringList Preferences::formatDateTimePlaceholders()
{
    // A late time makes the hours two digits long even in a format without leading zeros.
    QString time = CorePreferences::formatTime(QTime(23, 59, 59));
    for (QChar& c : time) {
        // Turns "23:59:59" into "00:00:00" and leaves separators and letters alone, in line with
        // the zeros of the date pattern.
        if (c >= QLatin1Char('1') && c <= QLatin1Char('9'))
            c = QLatin1Char('0');
    }
    QStringList placeholders{CorePreferences::notAvailableLabel(), widestDatePattern() + QLatin1Char(' ') + time};
    if (CorePreferences::useSpecialTimeDateLabels.value()) {
        placeholders << CorePreferences::justNowTimeLabel()
                     << CorePreferences::todayDateLabel() + QLatin1Char(' ') + time
                     << CorePreferences::yesterdayDateLabel() + QLatin1Char(' ') + time;
    }
    return placeholders;
}

// --- Fonts ---

QFont Preferences::defaultFont()
{
    return instance()->m_defaultFont;
}

QFont Preferences::fixedWidthFont()
{
    return instance()->m_fixedWidthFont;
}

void Preferences::setApplicationFont(const QFont& font)
{
    applyApplicationFont(font);
    CoreObjects::settings()->setValue(applicationFontKey, font);
    emit instance()->applicationFontChanged();
    IconProvider::clearCaches();
}

void Preferences::setFixedWidthFont(const QFont& font)
{
    Preferences* self = instance();
    self->m_fixedWidthFont = font;
    CoreObjects::settings()->setValue(fixedWidthFontKey, font);
    emit self->fixedWidthFontChanged(font);
}

// Makes the font take effect without storing it or sending a signal, which load() needs and the
// setters add themselves.
void Preferences::applyApplicationFont(const QFont& font)
{
    Preferences* self = instance();
    const QFontMetrics metrics(font);
    self->m_fontHeight = metrics.height();
    self->m_spaceWidth = metrics.horizontalAdvance(QLatin1Char(' '));
    QApplication::setFont(font);
    // Has to follow the new font height, since the button radius and displacement are computed
    // from it.
    updateButtonStyle();
}

QFont Preferences::systemFixedWidthFont(const QFont& base)
{
    QFont font = base;
    // Only the family comes from the system's fixed-width font; size, weight and the rest stay
    // those of the base font.
    font.setFamily(QFontDatabase::systemFont(QFontDatabase::FixedFont).family());
    return font;
}

// --- Translations ---

QString Preferences::translationsDir()
{
    return QCoreApplication::applicationDirPath() + QStringLiteral("/translations");
}

bool Preferences::translationExists(const QString& language)
{
    return QFileInfo(QStringLiteral("%1/ombrix_%2.qm").arg(translationsDir(), language)).isFile();
}

QString Preferences::defaultLanguage(const QString& localeName)
{
    // Cuts at the last underscore: "de_DE" gives "de" and "zh_Hans_CN" gives "zh_Hans". A locale
    // such as "C" has none and leads to English, as does a language without a translation file.
    const qsizetype separator = localeName.lastIndexOf(QLatin1Char('_'));
    const QString code = separator < 0 ? QString() : localeName.left(separator);
    return !code.isEmpty() && translationExists(code) ? code : QStringLiteral("en");
}

void Preferences::applyTranslation()
{
    Preferences* self = instance();
    // Both translators are reused, so they are taken out before loading. If the new language has
    // no file, the old one does not stay in use.
    QCoreApplication::removeTranslator(self->m_qtTranslator.get());
    QCoreApplication::removeTranslator(self->m_appTranslator.get());
    const QString folder = QDir(translationsDir()).path();
    const QString code = language.value();
    // Exactly the file of the language, never one of a shorter name.
    const QString noFallback = QStringLiteral("");

    const QString qtName = QStringLiteral("qtbase_%1").arg(code);
    // A failed load is only logged, and the texts of that part appear untranslated. The other
    // translator is still tried.
    if (self->m_qtTranslator->load(qtName, folder, noFallback))
        QCoreApplication::installTranslator(self->m_qtTranslator.get());
    else
        Logger::warning(QStringLiteral("failed to load translation '%1' from '%2'").arg(qtName, folder));

    // Installed last, so that its texts come first.
    const QString appName = QStringLiteral("ombrix_%1").arg(code);
    if (self->m_appTranslator->load(appName, folder, noFallback))
        QCoreApplication::installTranslator(self->m_appTranslator.get());
    else
        Logger::warning(QStringLiteral("failed to load translation '%1' from '%2'").arg(appName, folder));
}

// --- Icon theme ---

QString Preferences::iconTheme() const
{
    return m_iconTheme.value();
}

void Preferences::setIconTheme(const QString& theme)
{
    // Only stores the choice; icons change once applyIconTheme() runs.
    m_iconTheme.setValue(theme);
}

void Preferences::applyIconTheme()
{
    const QString theme = m_iconTheme.value();
    // "System" is a marker for the desktop's theme; any other value is passed to Qt as the theme's
    // name.
    if (theme == QLatin1String("System")) {
        const QByteArray output =
            ProcessUtils::readProcessStdOut(QStringLiteral("gsettings"), {QStringLiteral("get"),
                                                                       QStringLiteral("org.gnome.desktop.interface"),
                                                                       QStringLiteral("icon-theme")});
        // The value comes in single quotes and with a line end.
        const QStringList parts = QString::fromUtf8(output).split(QLatin1Char('\''), Qt::SkipEmptyParts);
        // Output of 'Adwaita' and a line end splits into the name and the line end, and the first
        // part is used. For an empty name the first part is the line end, which trims to nothing,
        // so Qt's theme is left as it is.
        if (!parts.isEmpty() && !parts.first().trimmed().isEmpty())
            QIcon::setThemeName(parts.first().trimmed());
        // Where no desktop names a theme, the toolkit's choice is the fallback
        // alone, and every file would look the same.
        const QString current = QIcon::themeName();
        if (current.isEmpty() || current == fallbackIconTheme) {
            const QString installed = installedIconTheme();
            if (!installed.isEmpty())
                QIcon::setThemeName(installed);
        }
    } else {
        QIcon::setThemeName(theme);
    }
    // The caches may still hold icons of the previous theme.
    IconProvider::clearCaches();
}

// --- File-type colours ---

void Preferences::applyFileTypeHighlight(const QString& definition)
{
    // Sets the stored text and the table built from it together, so the two cannot drift apart.
    fileTypeHighlightDef.setValue(definition);
    instance()->m_fileTypeColors.setDefinition(definition);
}

QColor Preferences::fileTypeHighlight(const PathInfo& info)
{
    // An invalid colour means no highlight; folders get it as well as everything while the option
    // is off.
    if (!fileTypeHighlightOn.value() || !info.path.isFile())
        return QColor();
    return instance()->m_fileTypeColors.color(info.path.fileExtension());
}

// --- Network proxy ---

void Preferences::setupNetworkProxy()
{
    Preferences* self = instance();
    // Lets callers ask for the setup repeatedly while it runs only once per configuration.
    if (self->m_networkProxyApplied)
        return;
    self->m_networkProxyApplied = true;
    const bool useSystem = proxyServerConfiguration.value() == ProxyServerConfiguration::SystemConfiguration;
    QNetworkProxyFactory::setUseSystemConfiguration(useSystem);
    Logger::write(QStringLiteral("using system proxy configuration = %1")
                      .arg(useSystem ? QStringLiteral("true") : QStringLiteral("false")));
}

void Preferences::setProxyServerConfiguration(ProxyServerConfiguration configuration)
{
    // Without clearing the flag, setupNetworkProxy() would return at once. The new value must be
    // in place before that call, which reads it.
    instance()->m_networkProxyApplied = false;
    proxyServerConfiguration.setValue(configuration);
    setupNetworkProxy();
}

// --- Per-folder thumbnails and sorting ---

bool Preferences::hasThumbnailMode(const Path& folder)
{
    return instance()->m_folderViewMemory.hasThumbnailMode(folder);
}

void Preferences::setThumbnailMode(const Path& folder, bool on)
{
    instance()->m_folderViewMemory.setThumbnailMode(folder, on);
}

Sorting Preferences::sortingForFolder(const Path& folder)
{
    return instance()->m_folderViewMemory.sortingForFolder(folder);
}

void Preferences::setSortingForFolder(const Path& folder, Sorting sorting)
{
    instance()->m_folderViewMemory.setSortingForFolder(folder, sorting);
}

void Preferences::processSortingForFolder(QObject* model)
{
    // In the other modes a folder's sorting is not recorded.
    if (sortingMode.value() != SortingMode::RememberForFolders)
        return;
    // The model arrives as a QObject and is asked at run time whether it is a sorted folder list.
    // A null pointer or another kind of model is ignored.
    if (const auto* list = dynamic_cast<const FolderSortedList*>(model))
        setSortingForFolder(list->sortedFolder(), list->currentSorting());
}

QString Preferences::sortingFileName()
{
    // load() reads this file and the destructor writes it, so both must use the same name.
    return PathUtils::configDir() + QStringLiteral("/sorting");
}

}
