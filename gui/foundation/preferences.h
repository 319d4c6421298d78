#pragma once

#include "core/services/preferencesvalue.h"
#include "cpputils/singleton.h"
#include "gui/foundation/filetypecolors.h"
#include "gui/foundation/folderviewmemory.h"

#include <QColor>
#include <QFont>
#include <QObject>
#include <QPalette>
#include <QSize>
#include <QString>
#include <QStringList>

#include <memory>

class QDateTime;
class QTranslator;

namespace OB {

class Path;
class PathInfo;

// Where a folder's thumbnail view and sorting are remembered.
enum class ThumbnailMode { RememberForFolders = 0, RememberForPanels = 1, DoNotRemember = 2 };
enum class SortingMode { RememberForFolders = 0, RememberForPanels = 1, DoNotRemember = 2 };

// Folder tabs: not used, restored at start-up, or not restored.
enum class TabsMode { NoTabs = 0, RestoreTabs = 1, DoNotRestoreTabs = 2 };

// The GUI preferences of the process: the user's values as static members,
// read directly by every GUI class, and on the one instance what derives
// from them or is kept beside them: the fonts and the metrics that size every
// line, icon and thumbnail, the translators, the per-folder view memory, the
// file-type colours and the widest date sample.
//
// The application creates the instance without a parent and loads it before
// any window exists; the static operations act on that instance. GUI thread
// only.
class Preferences : public QObject, public Singleton<Preferences>
{
    Q_OBJECT

public:
    enum class ActionPosition { NotShown = 0, PanelToolBar = 1, MainToolBar = 2 };
    enum class GoBackOrForwardMode { GoToFolder = 0, GoToItem = 1 };
    enum class ProxyServerConfiguration { NoProxy = 0, SystemConfiguration = 1 };

    explicit Preferences(QObject* parent);
    // Writes the thumbnailed folders and the per-folder sortings.
    ~Preferences() override;

    // Reads every value and applies the fonts, style, icon theme and
    // translation. Again after an import of preferences, which keeps the
    // folders' memory and adds the stored one.
    static void load();
    // Every value back to its default, the bookmarks too; the folders' memory
    // and the high-DPI rounding stay. The caller emits changed().
    static void reset();

    // --- Values, in the order of the settings ---
    static inline PreferencesValue<bool> alternatingBackground{QStringLiteral("Preferences/AlternatingBackground"),
                                                               true};
    static inline PreferencesValue<double> roundedButtons{QStringLiteral("Preferences/RoundedButtons"), 0.2};
    static inline PreferencesValue<double> buttonGradient{QStringLiteral("Preferences/ButtonGradient"), 0.0};
    // A factor of the widget height, from 0 to mostAngledButtonDisplacement;
    // read through angledButtonFactor().
    static inline PreferencesValue<double> angledButtonDisplacement{
        QStringLiteral("Preferences/AngledButtonDisplacement"), 0.35};
    // At 1 an angle is as wide as the button is high: steeper than the
    // default's, and still leaves the text room.
    static constexpr double mostAngledButtonDisplacement = 1.0;
    static inline PreferencesValue<QString> terminal{QStringLiteral("Preferences/Terminal"), QString()};
    static inline PreferencesValue<QString> textEditor{QStringLiteral("Preferences/TextEditor"), QString()};
    static inline PreferencesValue<bool> askBeforeDrop{QStringLiteral("Preferences/AskBeforeDrop"), true};
    static inline PreferencesValue<bool> autoMinimizeTasks{QStringLiteral("Preferences/AutoMinimizeTasks"), false};
    static inline PreferencesValue<bool> wrapLinesInTextView{QStringLiteral("Preferences/WrapLinesInTextView"), true};
    static inline PreferencesValue<ThumbnailMode, int> thumbnailMode{QStringLiteral("Preferences/ThumbnailMode"),
                                                                     ThumbnailMode::RememberForFolders};
    static inline PreferencesValue<SortingMode, int> sortingMode{QStringLiteral("Preferences/SortingMode"),
                                                                 SortingMode::RememberForFolders};
    static inline PreferencesValue<bool> hiddenItemsShown{QStringLiteral("Preferences/ShowHiddenItems"), false};
    static inline PreferencesValue<bool> persistentSelection{QStringLiteral("Preferences/PersistentSelection"), true};
    static inline PreferencesValue<bool> clearSelectionAfterUse{QStringLiteral("Preferences/ClearSelectionAfterUse"),
                                                                false};
    static inline PreferencesValue<TabsMode, int> tabsMode{QStringLiteral("Preferences/TabsOnStartup"),
                                                           TabsMode::RestoreTabs};
    // The system's language replaces "en" when there is a translation for it.
    static inline PreferencesValue<QString> language{QStringLiteral("Preferences/Language"), QStringLiteral("en")};
    // A built-in theme's name or a theme file's path.
    static inline PreferencesValue<QString> applicationTheme{QStringLiteral("Preferences/ApplicationStyle"),
                                                             QStringLiteral("Light")};
    static inline PreferencesValue<QStringList> customThemes{QStringLiteral("Preferences/CustomeTheme"),
                                                             QStringList()};
    // The most theme files kept: the newest ones the user added, and what an
    // import of preferences takes. Each is a path, no longer than a path the
    // system takes.
    static constexpr qsizetype maxCustomThemes = 20;
    static constexpr qsizetype maxThemePathLength = 4096;
    static inline PreferencesValue<bool> dirsInBrackets{QStringLiteral("Preferences/DirsInBrackets"), false};
    // Stored values outside minimumThumbnailLines..maximumThumbnailLines are
    // kept until a zoom step; see thumbnailImageLineCount().
    static inline PreferencesValue<int> thumbnailImageLines{QStringLiteral("Preferences/ThumbnailImageLines"), 6};
    static constexpr int minimumThumbnailLines = 2;
    static constexpr int maximumThumbnailLines = 10;
    static inline PreferencesValue<int> thumbnailTextLines{QStringLiteral("Preferences/ThumbnailTextLines"), 1};
    static inline PreferencesValue<bool> thumbnailShowName{QStringLiteral("Preferences/ThumbnailShowName"), true};
    static inline PreferencesValue<bool> thumbnailShowSize{QStringLiteral("Preferences/ThumbnailShowSize"), false};
    static inline PreferencesValue<bool> thumbnailShowTime{QStringLiteral("Preferences/ThumbnailShowTime"), false};
    // Days between update checks; 0 at every start, negative never.
    static inline PreferencesValue<int> updatesCheckPeriodicity{QStringLiteral("Preferences/ApplicationUpdatePolicy"),
                                                                7};
    static inline PreferencesValue<Qt::TextElideMode> textElideMode{QStringLiteral("Preferences/TextElideMode"),
                                                                    Qt::ElideMiddle};
    // Milliseconds between polls of a listed folder; 0 or less stops polling.
    static inline PreferencesValue<int> refreshPeriod{QStringLiteral("Preferences/RefreshPeriod"), 1000};
    // Added to the vertical text margin of 3 pixels.
    static inline PreferencesValue<int> textSpacing{QStringLiteral("Preferences/TextMarginPercent"), 0};
    static inline PreferencesValue<int> thumbnailCacheLimit{QStringLiteral("Preferences/ThumbnailCacheLimit"), 500};
    static inline PreferencesValue<bool> thumbnailsForImages{QStringLiteral("Preferences/ThumbnailsForImages"), true};
    static inline PreferencesValue<bool> thumbnailsForPdfs{QStringLiteral("Preferences/ThumbnailsForPdfs"), true};
    static inline PreferencesValue<int> thumbnailLifetimeMinutes{
        QStringLiteral("Preferences/ThumbnailLifetimeMinutes"), 60};
    static inline PreferencesValue<bool> mainToolBarVisible{QStringLiteral("Preferences/MainToolBarVisible"), true};
    // Never loaded: every run starts without it.
    static inline PreferencesValue<bool> developerMode{QStringLiteral("Preferences/DeveloperMode"), false};
    // True puts the drives before the bookmarks.
    static inline PreferencesValue<bool> drivesBeforeBookmarks{QStringLiteral("Preferences/DrivesAfterBookmarks"),
                                                               false};
    static inline PreferencesValue<bool> displayPermissions{QStringLiteral("Preferences/DisplayPermissions"), false};
    static inline PreferencesValue<bool> showHelpButtons{QStringLiteral("Preferences/DisplayHelpButtons"), false};
    static inline PreferencesValue<bool> useSwipeGestures{QStringLiteral("Preferences/UseSwipeGestures"), false};
    static inline PreferencesValue<bool> showThermometer{QStringLiteral("Preferences/ShowThermometer"), true};
    static inline PreferencesValue<QColor> thermometerHottestColor{
        QStringLiteral("Preferences/ThermometerHottestColor"), QColor(208, 64, 64, 176)};
    static inline PreferencesValue<QColor> thermometerCoolestColor{
        QStringLiteral("Preferences/ThermometerCoolestColor"), QColor(48, 80, 208, 32)};
    static inline PreferencesValue<ProxyServerConfiguration, int> proxyServerConfiguration{
        QStringLiteral("Preferences/UseSystemProxyConfiguration"), ProxyServerConfiguration::SystemConfiguration};
    static inline PreferencesValue<bool> openNewDriveDialog{QStringLiteral("Preferences/OpenNewDriveDialog"), false};
    static inline PreferencesValue<ActionPosition, int> changeLocationActionPosition{
        QStringLiteral("Preferences/ChangeLocationActionPosition"), ActionPosition::PanelToolBar};
    static inline PreferencesValue<ActionPosition, int> backwardAndForwardActionsPosition{
        QStringLiteral("Preferences/BackwardAndForwardActionsPosition"), ActionPosition::PanelToolBar};
    static inline PreferencesValue<ActionPosition, int> goToParentActionPosition{
        QStringLiteral("Preferences/GoToParentActionPosition"), ActionPosition::NotShown};
    static inline PreferencesValue<ActionPosition, int> bookmarkActionPosition{
        QStringLiteral("Preferences/BookmarkActionPosition"), ActionPosition::PanelToolBar};
    static inline PreferencesValue<GoBackOrForwardMode, int> goBackOrForwardMode{
        QStringLiteral("Preferences/GoBackOrForwardMode"), GoBackOrForwardMode::GoToItem};
    static inline PreferencesValue<bool> showDotDot{QStringLiteral("Preferences/ShowDotDot"), true};
    static inline PreferencesValue<bool> semitransparentHiddenItems{
        QStringLiteral("Preferences/SemitransparentHiddenItems"), true};
    static inline PreferencesValue<bool> fileTypeHighlightOn{QStringLiteral("Preferences/FileTypeHighlightingOn"),
                                                             false};
    static inline PreferencesValue<QString> fileTypeHighlightDef{QStringLiteral("Preferences/FileTypeHighlightingDef"),
                                                                 QString()};
    static inline PreferencesValue<bool> useNativeMenuBar{QStringLiteral("Preferences/UseNativeMenu"), true};

    // --- High-DPI rounding, read before the application object exists ---

    // The stored rounding policy of the toolkit (1 to 5), 0 when absent or no
    // number; takes effect at the next start.
    static int highDpiScaleFactorRounding();
    static void setHighDpiScaleFactorRounding(int policy);

    // --- Metrics, in device-independent pixels; valid after load() ---

    static int fontHeight();
    static int spaceWidth();
    static int itemIconSize();
    static int actionIconSize();
    static int thermometerSize();
    static int thumbnailMargin();
    // textSpacing + 3, but never so negative that a line has no height.
    static int verticalTextMargin();
    // At least 1.
    static int baseLineHeight();
    static int baseWidgetHeight();
    // The thumbnail edge in lines: the stored value, but at least 1.
    static int thumbnailImageLineCount();
    // angledButtonDisplacement brought into 0..mostAngledButtonDisplacement
    // (0 for a stored value that is no number).
    static double angledButtonFactor();
    // At least 1.
    static int thumbnailHeight();
    static int thumbnailWidth();
    static double thumbnailScale();
    static int minimumFontPointSize();
    // The primary screen's size with each side multiplied by its factor.
    static QSize relativeScreenSize(double widthFactor, double heightFactor);

    // --- Zoom ---

    // Both fonts; below minimumFontPointSize() nothing happens.
    static void setFontPointSize(int size);
    static void increaseFontSize();
    static void decreaseFontSize();
    static void resetFontSize();
    // Clamped to 2..10 lines; changed() only when the value changes.
    static void setThumbnailSize(int lines);
    static void increaseThumbnailSize();
    static void decreaseThumbnailSize();
    // changed() in every case.
    static void resetThumbnailSize();

    // --- Setters that notify ---

    static void setRefreshPeriod(int milliseconds);
    static void setAlternatingBackground(bool on);

    // --- Widget style, theme and palette ---

    // The program's widget style, then the stored theme or else "Light". When
    // the style cannot be made, style and palette stay as they are.
    static void applyStyle();
    // A built-in theme's name or a theme file's path (any text with a "/").
    // On success the palette is the style's standard one with the file's
    // colours, the theme is stored and paletteChanged() follows; on failure
    // nothing but the icon caches changes.
    static bool applyTheme(const QString& theme);
    // The "themes" folder beside the executable.
    static QString themesDir();
    // The button shapes of the style, from the values and the widget height.
    static void updateButtonStyle();
    // Also repaints every widget.
    static void applyButtonStyle();
    static void setRoundedButtons(double factor);
    static void setButtonGradient(double factor);

    // --- Helpers ---

    static bool hasAlternatedBackground(int row);
    static QString formatDirName(const QString& name);
    static bool providesThumbnail(const Path& path);
    // The age mark of an item: the hottest colour for a new item, the
    // coolest from three years on, on a logarithmic scale between.
    static QColor thermometerColor(const QDateTime& time);
    static QColor thermometerColor(const QDateTime& time, const QDateTime& now);
    // A text as wide as the widest date of the date format in use.
    static QString widestDatePattern();
    static void updateWidestDatePattern();
    // The widest texts of the time column.
    static QStringList formatDateTimePlaceholders();

    // --- Fonts ---

    // The toolkit's font at construction, 2 points larger.
    static QFont defaultFont();
    static QFont fixedWidthFont();
    static void setApplicationFont(const QFont& font);
    static void setFixedWidthFont(const QFont& font);

    // --- Translations ---

    // The "translations" folder beside the executable.
    static QString translationsDir();
    static bool translationExists(const QString& language);
    // The language part of a locale name ("de" of "de_DE") when there is a
    // translation for it, else "en".
    static QString defaultLanguage(const QString& localeName);
    static void applyTranslation();

    // --- Icon theme, on the instance; applied at the next load ---

    QString iconTheme() const;
    void setIconTheme(const QString& theme);
    void applyIconTheme();

    // --- File-type colours ---

    static void applyFileTypeHighlight(const QString& definition);
    // Invalid unless highlighting is on and the item is a file with a
    // coloured extension.
    static QColor fileTypeHighlight(const PathInfo& info);

    // --- Network proxy ---

    // Once until the configuration changes.
    static void setupNetworkProxy();
    static void setProxyServerConfiguration(ProxyServerConfiguration configuration);

    // --- Per-folder thumbnails and sorting, written at exit ---

    static bool hasThumbnailMode(const Path& folder);
    static void setThumbnailMode(const Path& folder, bool on);
    static Sorting sortingForFolder(const Path& folder);
    static void setSortingForFolder(const Path& folder, Sorting sorting);
    // After the user sorted a list: a directory list (a folder-sorted list)
    // remembers its sorting for its folder while sorting is remembered for
    // folders.
    static void processSortingForFolder(QObject* model);
    // The file of the per-folder sortings in the configuration folder.
    static QString sortingFileName();

signals:
    void changed();
    void toolbarsChanged();
    void applicationFontChanged();
    void fixedWidthFontChanged(const QFont& font);
    void paletteChanged(const QPalette& palette);
    void refreshPeriodChanged(int milliseconds);

private:
    static void loadValues();
    static void resetValues();
    static void applyApplicationFont(const QFont& font);
    static QFont systemFixedWidthFont(const QFont& base);
    static void detectDesktopPrograms();

    static inline PreferencesValue<QString> m_iconTheme{QStringLiteral("Preferences/IconTheme"),
                                                        QStringLiteral("System")};

    // Held by pointer so that this widely included header does not bring the
    // translator's header along.
    std::unique_ptr<QTranslator> m_appTranslator;
    std::unique_ptr<QTranslator> m_qtTranslator;
    QFont m_defaultFont;
    QFont m_fixedWidthFont;
    FolderViewMemory m_folderViewMemory;
    int m_fontHeight = -1;
    int m_spaceWidth = -1;
    bool m_networkProxyApplied = false;
    QString m_widestDatePattern;
    FileTypeColors m_fileTypeColors;
};

}
