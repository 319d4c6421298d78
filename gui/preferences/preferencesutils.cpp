/*
 * Creates the combo boxes and zoom buttons that edit single preferences, and finds the translation
 * and icon theme folders that two of the combos list. Each combo keeps the value to store as item
 * data and is filled before its signal is connected, so building one writes no choice back. Texts
 * that depend on the language are set through Translator::install(), which runs again after a
 * language change. The folders are read while a combo is built, so setSearchFolders() has to come
 * first to affect it.
 */
#include "gui/preferences/preferencesutils.h"

#include "core/paths/texts.h"
#include "core/services/preferencekeys.h"
#include "core/services/translator.h"
#include "gui/foundation/linecombobox.h"
#include "gui/foundation/linetoolbutton.h"
#include "gui/foundation/preferences.h"
#include "gui/foundation/spacing.h"
#include "gui/foundation/widgetutils.h"
#include "gui/foundation/widthequalizer.h"
#include "gui/operations/operations.h"
#include "gui/preferences/themecombobox.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLocale>

#include <algorithm>

namespace OB {

namespace {

// There is no QObject class here to supply a context, so it is named by hand; it must equal the
// one in the QT_TRANSLATE_NOOP marks below.
QString tr(const char* text)
{
    return QCoreApplication::translate("PreferencesUtils", text);
}

struct SearchFolders
{
    QString translations;
    QString iconThemes;
};

// The one instance is made on first use and lives until the program ends, so the references taken
// from it below stay valid.
SearchFolders& searchFolders()
{
    static SearchFolders folders;
    return folders;
}

}

// Replaces both folders at once; an empty argument brings back the default for that folder.
void PreferencesUtils::setSearchFolders(const QString& translationsDir, const QString& iconThemesDir)
{
    searchFolders() = {translationsDir, iconThemesDir};
}

QString PreferencesUtils::translationsDir()
{
    const QString& folder = searchFolders().translations;
    return folder.isEmpty() ? Preferences::translationsDir() : folder;
}

QString PreferencesUtils::iconThemesDir()
{
    const QString& folder = searchFolders().iconThemes;
    return folder.isEmpty() ? QStringLiteral("/usr/share/icons") : folder;
}

QString PreferencesUtils::languageName(const QString& code)
{
    static const QHash<QString, QString> ownNames = {
        {QStringLiteral("en"), QStringLiteral("English")},  {QStringLiteral("cs"), QStringLiteral("Čeština")},
        {QStringLiteral("de"), QStringLiteral("Deutsch")},  {QStringLiteral("es"), QStringLiteral("Español")},
        {QStringLiteral("fr"), QStringLiteral("Français")}, {QStringLiteral("it"), QStringLiteral("Italiano")},
        {QStringLiteral("pt"), QStringLiteral("Português")}, {QStringLiteral("ru"), QStringLiteral("Русский")},
    };
    const auto own = ownNames.constFind(code);
    if (own != ownNames.constEnd())
        return own.value();
    // A code with a territory misses the table, which holds bare languages: "pt_BR" is not found
    // and gives "Portuguese", while "pt" gives "Português".
    return QLocale::languageToString(QLocale(code).language());
}

LineComboBox* PreferencesUtils::createLanguageCombo()
{
    auto* combo = new LineComboBox(nullptr);
    const QStringList files =
        QDir(translationsDir())
            .entryList({QStringLiteral("ombrix_*.qm")}, QDir::Files, QDir::Name | QDir::IgnoreCase);
    const QString current = Preferences::language.value();
    for (const QString& file : files) {
        QString code = file.left(file.lastIndexOf(QLatin1Char('.')));
        // Cuts through the first underscore only, so a territory survives: "ombrix_pt_BR.qm" loses
        // its suffix, then its prefix, and leaves "pt_BR".
        code.remove(0, code.indexOf(QLatin1Char('_')) + 1);
        combo->addItem(languageName(code), code);
    }
    // With no file for the stored language findData() gives -1, and the combo shows no selection
    // rather than a wrong one.
    combo->setCurrentIndex(combo->findData(current));
    // activated() comes only from the user, and also when the item already shown is picked again,
    // which currentIndexChanged() would not report.
    QObject::connect(combo, &QComboBox::activated, combo, [combo](int index) {
        const QString code = combo->itemData(index).toString();
        if (code != Preferences::language.value())
            Preferences::language.setValue(code);
        // Also for the current language, so a damaged interface can be mended.
        Preferences::applyTranslation();
    });
    return combo;
}

LineComboBox* PreferencesUtils::createIconThemeCombo()
{
    auto* combo = new LineComboBox(nullptr);
    // The stored name of the desktop's theme stays "System" in every language.
    combo->addItem(QString(), QStringLiteral("System"));
    // The text is set by position, so the desktop's entry has to stay the first item.
    Translator::install(combo, [combo] { combo->setItemText(0, tr("System")); });

    QStringList themes;
    const QFileInfoList folders = QDir(iconThemesDir()).entryInfoList(QDir::Dirs | QDir::NoDotAndDotDot);
    for (const QFileInfo& folder : folders) {
        if (QFileInfo(folder.filePath() + QStringLiteral("/index.theme")).isFile())
            themes.append(folder.fileName());
    }
    // Ignoring case puts "adwaita" before "Breeze"; a plain comparison would list all capitals
    // first.
    std::sort(themes.begin(), themes.end(),
              [](const QString& a, const QString& b) { return a.compare(b, Qt::CaseInsensitive) < 0; });
    for (const QString& theme : std::as_const(themes))
        combo->addItem(theme, theme);

    // A stored theme whose folder is gone gives -1, raised to 0, so the first item shows. The
    // preference itself stays as it was, since nothing is connected yet.
    const int current = combo->findData(Preferences::instance()->iconTheme());
    combo->setCurrentIndex(std::max(current, 0));

    // By index, not text: a retranslated first item is no choice of the user.
    QObject::connect(combo, &QComboBox::currentIndexChanged, combo, [combo](int index) {
        // A cleared selection reports -1, whose empty item data would otherwise be stored as a
        // theme name.
        if (index < 0)
            return;
        Preferences::instance()->setIconTheme(combo->itemData(index).toString());
        showApplicationMustBeRestartedNotice(combo->window());
    });
    return combo;
}

ThemeComboBox* PreferencesUtils::createStyleCombo()
{
    return new ThemeComboBox(nullptr);
}

LineComboBox* PreferencesUtils::createUpdatesCheckPeriodicityCombo()
{
    auto* combo = new LineComboBox(nullptr);
    // Every start, daily, weekly, monthly, manually; an import is held to them.
    constexpr int periods[] = {0, 1, 7, 30, -1};
    PreferenceKeys::declareRange(Preferences::updatesCheckPeriodicity.key(), 0, 30, -1);
    // The items start without text and get it below by position, so the periods and the texts must
    // keep the same order: index 2 holds 7 days and reads "Weekly".
    for (const int days : periods)
        combo->addItem(QString(), days);
    Translator::install(combo, [combo] {
        static const char* const texts[] = {
            QT_TRANSLATE_NOOP("PreferencesUtils", "Always"), QT_TRANSLATE_NOOP("PreferencesUtils", "Daily"),
            QT_TRANSLATE_NOOP("PreferencesUtils", "Weekly"), QT_TRANSLATE_NOOP("PreferencesUtils", "Monthly"),
            QT_TRANSLATE_NOOP("PreferencesUtils", "Manually")};
        for (int i = 0; i < int(std::size(texts)); ++i)
            combo->setItemText(i, tr(texts[i]));
    });
    QObject::connect(combo, &QComboBox::currentIndexChanged, combo, [combo](int index) {
        if (index < 0)
            return;
        const int days = combo->itemData(index).toInt();
        // The caller selects the current value after this connection is made; the comparison keeps
        // that from writing the preference again.
        if (days != Preferences::updatesCheckPeriodicity.value())
            Preferences::updatesCheckPeriodicity.setValue(days);
    });
    return combo;
}

QWidget* PreferencesUtils::createZoomButtons(QWidget* parent)
{
    auto* container = new QWidget(nullptr);

    auto* reset = new LineToolButton(container);
    const auto updateZoom = [reset] {
        // At least 1, as it is a divisor and pointSize() is -1 for a font sized in pixels. With a
        // default of 10 points, a 12 point font shows as 120%.
        const int defaultSize = std::max(Preferences::defaultFont().pointSize(), 1);
        reset->setText(QStringLiteral("%1%").arg(QApplication::font().pointSize() * 100 / defaultSize));
    };
    updateZoom();
    QObject::connect(reset, &QToolButton::clicked, reset, &Preferences::resetFontSize);
    QObject::connect(Preferences::instance(), &Preferences::applicationFontChanged, reset, updateZoom);

    auto* equalizer = new WidthEqualizer(parent);
    auto* plus = new LineToolButton(container);
    plus->setText(QStringLiteral("+"));
    plus->setWidthEqualizer(equalizer);
    QObject::connect(plus, &QToolButton::clicked, plus, &Preferences::increaseFontSize);
    auto* minus = new LineToolButton(container);
    minus->setText(QStringLiteral("-"));
    minus->setWidthEqualizer(equalizer);
    QObject::connect(minus, &QToolButton::clicked, minus, &Preferences::decreaseFontSize);

    auto* layout = new QHBoxLayout(container);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(Spacing::normal());
    layout->addWidget(minus);
    layout->addWidget(reset);
    layout->addWidget(plus);
    layout->addStretch(1);

    Translator::install(container, [reset, plus, minus] {
        const QString control = QKeySequence(Qt::CTRL).toString(QKeySequence::NativeText);
        // No plus sign stands between the second and third places because the modifier's own text
        // brings it: "Ctrl+" and "0" make "Reset zoom (Ctrl+0)".
        const QString format = QStringLiteral("%1 (%2%3)");
        reset->setToolTip(format.arg(tr("Reset zoom"), control, QStringLiteral("0")));
        plus->setToolTip(format.arg(Texts::get(Texts::Id::ZoomIn), control, Texts::get(Texts::Id::Plus)));
        minus->setToolTip(format.arg(Texts::get(Texts::Id::ZoomOut), control, Texts::get(Texts::Id::Minus)));
    });
    return container;
}

// The icon theme combo stores the choice before it calls this, so declining skips only the restart
// and not the change.
void PreferencesUtils::showApplicationMustBeRestartedNotice(QWidget* parent)
{
    if (WidgetUtils::yesNoQuestion(parent, tr("Application must be restarted to apply the new settings. Restart now?"),
                                   true))
        Operations::restartApplication(parent);
}

}
