/*
 * Checks that actions, their buttons and some small window helpers keep up with the state they
 * depend on: font, palette, shortcut table, and the enabled and checked state of an action. The
 * usual course is to build the objects, compare once, change the source, let the notification
 * through and compare again. Some notifications are emitted by the test itself, while font changes
 * pass through the event loop.
 */
#include "gui/app/application.h"
#include "gui/foundation/action.h"
#include "gui/foundation/actionbutton.h"
#include "gui/foundation/buttonbox.h"
#include "gui/foundation/buttoniconupdater.h"
#include "gui/foundation/closingwindowhandler.h"
#include "gui/foundation/iconprovider.h"
#include "gui/foundation/preferences.h"
#include "gui/foundation/shortcutmanager.h"
#include "gui/foundation/toolbar.h"

#include "guitestmain.h"

#include <QApplication>
#include <QBoxLayout>
#include <QContextMenuEvent>
#include <QPushButton>
#include <QSignalSpy>

using OB::Action;
using OB::ActionButton;
using OB::Preferences;

namespace {

// Gives the width of the first size the icon offers, or 0 for an icon that offers none, so that a
// missing icon fails the comparison.
int iconSide(const QIcon& icon)
{
    const QList<QSize> sizes = icon.availableSizes(QIcon::Normal, QIcon::Off);
    return sizes.isEmpty() ? 0 : sizes.first().width();
}

// Counts the context-menu events that reach it.
class Holder : public QWidget
{
public:
    int menus = 0;

protected:
    void contextMenuEvent(QContextMenuEvent*) override { ++menus; }
};

}

class TestActions : public OB::Test::GuiTest
{
    Q_OBJECT

private slots:
    void iconFollowsFontAndPalette();
    void noIconWithoutName();
    void boundKeysFollowTheTable();
    void buttonMirrorsTheAction();
    void buttonToolTip_data();
    void buttonToolTip();
    void disabledButtonPassesContextMenu();
    void iconUpdaterFollowsFont();
    void toolBarAndButtonRow();
    void closingHandler_data();
    void closingHandler();
};

void TestActions::iconFollowsFontAndPalette()
{
    QWidget widget;
    Action action(QStringLiteral("help.svg"), &widget);
    QVERIFY(widget.actions().contains(&action));
    QCOMPARE(iconSide(action.icon()), Preferences::actionIconSize());

    // The new size arrives through the event loop, hence processEvents(). The expected value is
    // asked for again, since actionIconSize() depends on the font as well.
    Preferences::setFontPointSize(QApplication::font().pointSize() * 2);
    QCoreApplication::processEvents();
    QCOMPARE(iconSide(action.icon()), Preferences::actionIconSize());

    // Taken after the font change, so both images have the same size and only the colour can make
    // them differ.
    const QImage before = action.icon().pixmap(Preferences::actionIconSize()).toImage();
    QPalette palette = QApplication::palette();
    palette.setColor(QPalette::Text, Qt::red);
    // Without this the action could be handed the cached icon in the old colour when it reacts to
    // the signal.
    OB::IconProvider::clearCaches();
    QApplication::setPalette(palette);
    emit Preferences::instance()->paletteChanged(palette);
    QVERIFY(action.icon().pixmap(Preferences::actionIconSize()).toImage() != before);
}

void TestActions::noIconWithoutName()
{
    QWidget widget;
    Action action(&widget);
    // Both signals that renew a named icon are sent; an action without a name must ignore them.
    emit Preferences::instance()->paletteChanged(QApplication::palette());
    emit Preferences::instance()->applicationFontChanged();
    QVERIFY(action.icon().isNull());
}

void TestActions::boundKeysFollowTheTable()
{
    OB::ShortcutManager* manager = OB::Application::shortcutManager();
    QVERIFY(manager);
    OB::Shortcut& entry = manager->m_help;
    // An entry without custom keys falls back to its defaults, which the first comparison relies
    // on.
    entry.customShortcuts.clear();
    QWidget widget;
    Action action(&widget);
    action.bindShortcut(&entry);
    QCOMPARE(action.shortcuts(), entry.defaultShortcuts);

    entry.customShortcuts = {QKeySequence(QStringLiteral("Ctrl+Alt+H"))};
    // Changing the table does not notify anyone by itself; bound actions read the entry again on
    // this signal.
    emit manager->shortcutsChanged();
    QCOMPARE(action.shortcuts(), entry.customShortcuts);

    action.bindShortcut(nullptr);
    QVERIFY(action.shortcuts().isEmpty());
    // Unbinding must also end the link to the table, or this signal would bring Ctrl+Alt+H back.
    emit manager->shortcutsChanged();
    QVERIFY(action.shortcuts().isEmpty());
}

void TestActions::buttonMirrorsTheAction()
{
    QWidget widget;
    Action action(QStringLiteral("help.svg"), &widget);
    // Set before the button exists, so the first checks cover what the button takes over on
    // creation; the later changes cover what it follows afterwards.
    action.setCheckable(true);
    ActionButton button(&action, &widget);
    QVERIFY(button.isCheckable());
    QCOMPARE(button.focusPolicy(), Qt::NoFocus);
    QVERIFY(!button.icon().isNull());

    action.setChecked(true);
    QVERIFY(button.isChecked());
    action.setEnabled(false);
    QVERIFY(!button.isEnabled());
    // A disabled button ignores click(), so the action has to be enabled again before the trigger
    // is counted.
    action.setEnabled(true);

    QSignalSpy triggered(&action, &QAction::triggered);
    button.click();
    QCOMPARE(triggered.size(), 1);
}

void TestActions::buttonToolTip_data()
{
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("toolTip");
    // The key is appended in brackets. The next row's empty text makes an empty key sequence, for
    // which the brackets are left out too.
    QTest::newRow("with key") << "Ctrl+C" << "Copy (Ctrl+C)";
    QTest::newRow("without key") << "" << "Copy";
}

void TestActions::buttonToolTip()
{
    QFETCH(QString, key);
    QFETCH(QString, toolTip);
    QWidget widget;
    Action action(QString(), QKeySequence(key), &widget);
    action.setToolTip(QStringLiteral("Copy"));
    ActionButton button(&action, &widget);
    QCOMPARE(button.toolTip(), toolTip);
}

void TestActions::disabledButtonPassesContextMenu()
{
    Holder holder;
    Action action(&holder);
    auto* button = new ActionButton(&action, &holder);
    action.setEnabled(false);
    QContextMenuEvent event(QContextMenuEvent::Mouse, QPoint(1, 1), button->mapToGlobal(QPoint(1, 1)));
    // Qt offers a context-menu event to the parent when the widget does not accept it. The count
    // of exactly 1 shows that the holder gets it once.
    QApplication::sendEvent(button, &event);
    QCOMPARE(holder.menus, 1);
}

void TestActions::iconUpdaterFollowsFont()
{
    QPushButton button;
    // With a factor of 1.0 the button's icon size equals actionIconSize() itself, so both can be
    // compared directly.
    new OB::ButtonIconUpdater(&button, QStringLiteral("help.svg"), 1.0);
    QCOMPARE(button.iconSize().width(), Preferences::actionIconSize());
    Preferences::setFontPointSize(QApplication::font().pointSize() * 2);
    QCoreApplication::processEvents();
    QCOMPARE(button.iconSize().width(), Preferences::actionIconSize());
}

void TestActions::toolBarAndButtonRow()
{
    OB::ToolBar bar(nullptr);
    Action first(&bar);
    Action second(&bar);
    ActionButton* a = bar.addAction(&first);
    ActionButton* b = bar.addAction(&second);
    QCOMPARE(bar.layout()->indexOf(a), 0);
    QCOMPARE(bar.layout()->indexOf(b), 1);

    QWidget dialog;
    auto* ok = new QPushButton(QStringLiteral("OK"), &dialog);
    auto* cancel = new QPushButton(QStringLiteral("Cancel"), &dialog);
    OB::ButtonBox row;
    row << ok << cancel;
    dialog.setLayout(row.layout());
    // prepend() tells whether the row is filled from the front. If so, adding OK and then Cancel
    // leaves Cancel at 0 and OK at 1.
    const bool reversed = row.prepend();
    QCOMPARE(row.layout()->indexOf(ok), reversed ? 1 : 0);
}

void TestActions::closingHandler_data()
{
    QTest::addColumn<Qt::KeyboardModifiers>("modifiers");
    QTest::addColumn<bool>("closes");
    QTest::newRow("plain Escape") << Qt::KeyboardModifiers() << true;
    QTest::newRow("Shift+Escape") << Qt::KeyboardModifiers(Qt::ShiftModifier) << false;
    QTest::newRow("Ctrl+Escape") << Qt::KeyboardModifiers(Qt::ControlModifier) << false;
}

void TestActions::closingHandler()
{
    QFETCH(Qt::KeyboardModifiers, modifiers);
    QFETCH(bool, closes);
    QWidget window;
    ClosingWindowHandler::registerClosingHandler(&window);
    // The window must be visible first, or the rows that expect it to close would pass without the
    // key doing anything.
    window.show();
    QTest::keyClick(&window, Qt::Key_Escape, modifiers);
    QCOMPARE(window.isVisible(), !closes);
}

OB_GUI_TEST_MAIN(TestActions)
#include "tst_actions.moc"
