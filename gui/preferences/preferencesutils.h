#pragma once

#include <QString>

class QWidget;

namespace OB {

class LineComboBox;
class ThemeComboBox;

// The preference widgets shared by the preferences pages and the
// introduction dialog, each bound to its preference. Every factory returns a
// widget without parent for the caller's layout.
class PreferencesUtils
{
public:
    PreferencesUtils() = delete;

    static LineComboBox* createLanguageCombo();
    // The first item stands for the desktop's theme; the item data, never the
    // shown word, is what a choice stores.
    static LineComboBox* createIconThemeCombo();
    static ThemeComboBox* createStyleCombo();
    // The caller selects the item of the current value.
    static LineComboBox* createUpdatesCheckPeriodicityCombo();
    // `parent` only owns the buttons' width equalizer.
    static QWidget* createZoomButtons(QWidget* parent);
    static void showApplicationMustBeRestartedNotice(QWidget* parent);

    // Where the translations and icon themes are looked for; an empty text
    // means the program's own folder and the system's icon folder.
    static void setSearchFolders(const QString& translationsDir, const QString& iconThemesDir);
    static QString translationsDir();
    static QString iconThemesDir();
    // The language's own name for the common codes, else its English name.
    static QString languageName(const QString& code);
};

}
