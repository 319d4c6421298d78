/*
 * Lists the built-in themes, the user's own theme files and one or two commands in a single combo
 * box, and applies what is picked. The meaning of an item follows from its position, so
 * updateValues() and onCurrentIndexChanged() must agree on the layout: built-in names, separator,
 * custom themes, separator, add command and, if there are custom themes, the clear command. After
 * a choice the list is rebuilt from the preferences, which moves the selection off a command and
 * back to the theme in use.
 */
#include "gui/preferences/themecombobox.h"

#include "core/paths/filesystem.h"
#include "core/paths/texts.h"
#include "gui/foundation/preferences.h"
#include "gui/foundation/widgetutils.h"
#include "gui/operations/operations.h"

#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QSignalBlocker>

namespace OB {

ThemeComboBox::ThemeComboBox(QWidget* parent)
    : LineComboBox(parent)
{
    // Filled before the connection, so the first selection is not handled as a choice.
    updateValues();
    connect(this, &QComboBox::currentIndexChanged, this, &ThemeComboBox::onCurrentIndexChanged);
}

void ThemeComboBox::updateValues()
{
    // clear(), addItem() and setCurrentIndex() all move the current index; unblocked, they would
    // call onCurrentIndexChanged(), which calls this method again.
    const QSignalBlocker blocker(this);
    clear();
    m_builtInCount = 0;
    const QString current = Preferences::applicationTheme.value();

    const QFileInfoList files = QDir(Preferences::themesDir())
                                    .entryInfoList({QStringLiteral("*.json")}, QDir::Files,
                                                   QDir::Name | QDir::IgnoreCase);
    for (const QFileInfo& file : files) {
        const QString name = file.completeBaseName();
        addItem(name);
        ++m_builtInCount;
        if (name == current)
            setCurrentIndex(count() - 1);
    }

    const QStringList custom = Preferences::customThemes.value();
    if (!custom.isEmpty()) {
        insertSeparator(count());
        for (const QString& path : custom) {
            addItem(tr("%1 (Custom)").arg(QFileInfo(path).completeBaseName()));
            if (path == current)
                setCurrentIndex(count() - 1);
        }
    }
    insertSeparator(count());
    addItem(tr("Add custom theme..."));
    if (!custom.isEmpty())
        addItem(tr("Clear custom themes..."));
}

void ThemeComboBox::onCurrentIndexChanged(int index)
{
    if (index < 0)
        return;
    const QStringList custom = Preferences::customThemes.value();
    // With 3 built-in and 2 custom themes there are 9 items: custom themes at 4 and 5, the add
    // command at 7, the clear command at 8. Without custom themes the add command is last.
    const int last = count() - 1;
    if (!custom.isEmpty() && index == last) {
        clearCustomThemes();
        return;
    }
    if (index == (custom.isEmpty() ? last : last - 1)) {
        openAddCustomThemeDialog();
        return;
    }
    if (index < m_builtInCount) {
        Operations::setTheme(itemText(index), window());
    } else {
        // Skips the built-in names and the separator: with 3 built-in themes, index 5 is custom
        // theme 1. The path is passed on, since the item shows only the file's base name.
        const int customIndex = index - m_builtInCount - 1;
        if (customIndex >= 0 && customIndex < custom.size())
            Operations::setTheme(custom.at(customIndex), window());
    }
    updateValues();
}

void ThemeComboBox::clearCustomThemes()
{
    // The previous theme shows again while the question is open.
    updateValues();
    if (!WidgetUtils::yesNoQuestion(this, Texts::get(Texts::Id::Preferences),
                                    tr("Do you really want to clear custom themes?"), true))
        return;
    Preferences::customThemes.setValue(QStringList());
    // Custom themes are stored by path and built-in ones by base name, so a slash marks a theme
    // that has just left the list.
    if (Preferences::applicationTheme.value().contains(QLatin1Char('/')))
        Operations::setTheme(QStringLiteral("Light"), window());
    updateValues();
}

void ThemeComboBox::openAddCustomThemeDialog()
{
    // Takes the selection off the add command, so cancelling the dialog leaves the current theme
    // showing.
    updateValues();
    const QStringList custom = Preferences::customThemes.value();
    auto* dialog = new QFileDialog(this, tr("Import preferences"), custom.isEmpty() ? QString() : custom.last(),
                                   tr("JSON file (*.json)"));
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setFileMode(QFileDialog::ExistingFile);
    dialog->setAcceptMode(QFileDialog::AcceptOpen);
    connect(dialog, &QFileDialog::fileSelected, this, &ThemeComboBox::addCustomTheme);
    dialog->open();
}

void ThemeComboBox::addCustomTheme(const QString& path)
{
    if (path.isEmpty())
        return;
    QStringList custom = Preferences::customThemes.value();
    // Adding a known file again moves it to the newest place instead of listing it twice: a, b
    // plus a becomes b, a.
    custom.removeAll(path);
    custom.append(path);
    // The oldest go first.
    if (custom.size() > Preferences::maxCustomThemes)
        custom = custom.mid(custom.size() - Preferences::maxCustomThemes);
    Preferences::customThemes.setValue(custom);
    Operations::setTheme(path, window());
    updateValues();
}

}
