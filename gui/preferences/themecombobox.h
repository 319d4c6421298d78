#pragma once

#include "gui/foundation/linecombobox.h"

namespace OB {

// Chooses the colour theme among the built-in themes and the user's theme
// files, and adds and forgets theme files. The preferences are its state:
// every action ends in a rebuild, so the items mirror them.
class ThemeComboBox : public LineComboBox
{
    Q_OBJECT

public:
    explicit ThemeComboBox(QWidget* parent);

    void updateValues();
    void onCurrentIndexChanged(int index);
    // Remembered even when the theme fails to apply.
    void addCustomTheme(const QString& path);

private:
    void clearCustomThemes();
    void openAddCustomThemeDialog();

    int m_builtInCount = 0;
};

}
