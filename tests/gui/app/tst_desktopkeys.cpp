/*
 * Checks the shortcut table against the key bindings of a real desktop: the defaults that two
 * entries take, the way back from a key to its entry, and the sequences that isReserved claims.
 * The tests only ask the application's one manager and change nothing in it, so their order does
 * not matter.
 */
#include "gui/app/application.h"
#include "gui/foundation/shortcutmanager.h"

#include "guitestmain.h"

using OB::ShortcutManager;

// The table on a real X11 desktop, where the standard keys have the values
// users know; the offscreen tests take them from the toolkit instead.
class TestDesktopKeys : public OB::Test::GuiTest
{
    Q_OBJECT

private:
    static ShortcutManager& manager() { return *OB::Application::shortcutManager(); }

private slots:
    void standardKeysOfTheDesktop()
    {
        // Guards the premise: if the platform does not give F1 for help, the other expectations
        // have no ground.
        QCOMPARE(QKeySequence(QKeySequence::HelpContents), QKeySequence(Qt::Key_F1));
        ShortcutManager& m = manager();
        QCOMPARE(m.m_quit.defaultShortcuts, QList<QKeySequence>{QKeySequence(Qt::CTRL | Qt::Key_Q)});
        QCOMPARE(m.m_selectAll.defaultShortcuts, QList<QKeySequence>{QKeySequence(Qt::CTRL | Qt::Key_A)});
        // Addresses are compared, so the lookup must return the table's own entry and not an equal
        // copy.
        QCOMPARE(m.findShortcut(QKeySequence(Qt::CTRL | Qt::Key_Q)), &m.m_quit);
        QCOMPARE(m.findShortcut(QKeySequence(Qt::CTRL | Qt::Key_A)), &m.m_selectAll);
    }

    void reservedKeysOfTheDesktop_data()
    {
        QTest::addColumn<QKeySequence>("sequence");
        QTest::addColumn<bool>("reserved");

        QTest::newRow("F1, the help key and the table's Help") << QKeySequence(Qt::Key_F1) << true;
        QTest::newRow("Ctrl+C then X") << QKeySequence(Qt::CTRL | Qt::Key_C, QKeyCombination(Qt::Key_X)) << true;
        QTest::newRow("Meta+Ctrl+C") << QKeySequence(Qt::META | Qt::CTRL | Qt::Key_C) << true;
        QTest::newRow("Del, the table's Move to Trash") << QKeySequence(Qt::Key_Delete) << true;
        QTest::newRow("F5, the table's Copy to") << QKeySequence(Qt::Key_F5) << true;
        // Quit and select all are entries of the table too, so a place in the table alone does not
        // make a key reserved.
        QTest::newRow("Ctrl+Q, quit") << QKeySequence(Qt::CTRL | Qt::Key_Q) << false;
        QTest::newRow("Ctrl+A, select all") << QKeySequence(Qt::CTRL | Qt::Key_A) << false;
        // The second binding of Delete.
        QTest::newRow("Ctrl+D") << QKeySequence(Qt::CTRL | Qt::Key_D) << false;
    }

    void reservedKeysOfTheDesktop()
    {
        QFETCH(QKeySequence, sequence);
        QTEST(manager().isReserved(sequence), "reserved");
    }
};

OB_GUI_DISPLAY_TEST_MAIN(TestDesktopKeys)

#include "tst_desktopkeys.moc"
