/*
 * Checks which help context belongs to a widget, which page is opened for it, and what happens
 * where there is no help site. A context is searched from the asked widget up through its parents,
 * and an event filter on a widget turns F1 into the same request. Opened addresses land in a
 * recorder, and help shown by the program itself is noted as the window it was shown over, so a
 * test compares lists. The manager is a single shared object, so initFunction() sets the site
 * address, the recorder and the local help anew before each test function.
 */
#include "core/paths/serviceaddresses.h"
#include "gui/foundation/helpmanager.h"

#include "guitestmain.h"
#include "modalanswerer.h"
#include "scopedenvironmentvariable.h"
#include "servicestandin.h"
#include "urlrecorder.h"

#include <QDialog>
#include <QKeyEvent>
#include <QLineEdit>
#include <QScopeGuard>
#include <QUrl>

#include <new>

using OB::HelpManager;
using OB::Test::ModalAnswer;
using OB::Test::ModalAnswerer;

namespace {

// The pages help for the context opens: the maker's help page, or none in a
// build that has no site and cannot name a stand-in of it either.
QStringList helpPages(const QString& context)
{
    // With an empty list the same comparisons also hold in a build without a site: they then check
    // that no page was opened.
    if (!HelpManager::hasHelpSite())
        return {};
    const QString page = OB::ServiceAddresses::homePageUrl().toString() + QStringLiteral("/help");
    // An empty context means the general page without a fragment; "copy_to" gives the same page
    // ending in "/help#copy_to".
    return {context.isEmpty() ? page : page + QLatin1Char('#') + context};
}

// Records the keys that reach it, apart from the modifier keys themselves.
class KeyTarget : public QWidget
{
public:
    QList<QKeyCombination> pressed;

protected:
    void keyPressEvent(QKeyEvent* event) override
    {
        // QTest::keyClick() sends a press for each modifier before the key itself, so Shift+F2
        // would otherwise be recorded as two keys.
        const int key = event->key();
        if (key != Qt::Key_Shift && key != Qt::Key_Control && key != Qt::Key_Alt && key != Qt::Key_Meta)
            pressed.append(event->keyCombination());
        event->accept();
    }
};

// A main window with a panel, and a dialog opened from it with a field.
struct Windows
{
    // Must stay the first member: the others are made as its children, and members are initialised
    // in the order they are declared. The window deletes the panel and the dialog, and the dialog
    // deletes the field.
    QWidget window;
    QWidget* panel = new QWidget(&window);
    QDialog* dialog = new QDialog(&window);
    QLineEdit* edit = new QLineEdit(dialog);

    QWidget* byName(const QString& name)
    {
        if (name == QLatin1String("window"))
            return &window;
        if (name == QLatin1String("panel"))
            return panel;
        if (name == QLatin1String("dialog"))
            return dialog;
        if (name == QLatin1String("edit"))
            return edit;
        // Reached with the name "none", which stands for asking without a widget.
        return nullptr;
    }
};

}

class TestHelpManager : public OB::Test::GuiTest
{
    Q_OBJECT

private:
    // Made anew for each function, so that opened() starts empty and a test can compare the whole
    // list.
    std::unique_ptr<OB::Test::UrlRecorder> m_recorder;
    // A build with the maker's help site, unless a test says otherwise.
    std::unique_ptr<OB::Test::ScopedEnvironmentVariable> m_helpSite;
    // Where a build without the help site showed its own help instead.
    QList<QWidget*> m_shownOver;

    QStringList opened() const { return m_recorder->urls; }

protected:
    void initFunction() override
    {
        QVERIFY(HelpManager::instance() != nullptr);
        m_helpSite = std::make_unique<OB::Test::ScopedEnvironmentVariable>("OMBRIX_TEST_HOME_PAGE_URL",
                                                                            QStringLiteral("https://ombrix.example.org"));
        m_recorder = std::make_unique<OB::Test::UrlRecorder>();
        m_shownOver.clear();
        // The program's own list, shown over no window, would outlive the
        // function and the preferences it reads.
        HelpManager::setLocalHelp([this](QWidget* parent) { m_shownOver.append(parent); });
    }

    void cleanupFunction() override
    {
        m_recorder.reset();
        m_helpSite.reset();
    }

private slots:
    // The entries have the form "widget=context" and are registered from left to right. The last
    // column is the context found from the named widget.
    void findContext_data()
    {
        QTest::addColumn<QStringList>("registered");
        QTest::addColumn<QString>("widget");
        QTest::addColumn<QString>("context");

        QTest::newRow("nothing registered") << QStringList() << "edit" << "";
        QTest::newRow("no widget") << QStringList{"window=main"} << "none" << "";
        QTest::newRow("own entry") << QStringList{"dialog=copy_to"} << "dialog" << "copy_to";
        QTest::newRow("from the dialog's child") << QStringList{"dialog=copy_to"} << "edit" << "copy_to";
        QTest::newRow("own entry before its window's") << QStringList{"window=main", "panel=edit_path"} << "panel"
                                                       << "edit_path";
        // The search goes only upwards: from the field to the dialog to the main window. The panel
        // is the dialog's sibling and is not visited.
        QTest::newRow("sibling's entry not taken") << QStringList{"panel=edit_path"} << "edit" << "";
        // The dialog is a window of its own but still has the main window as its parent, and the
        // search does not stop at that border.
        QTest::newRow("across windows") << QStringList{"window=main"} << "edit" << "main";
        // A registered empty context is an answer, not a gap. It ends the search at the dialog, so
        // "main" is not found.
        QTest::newRow("a dialog's empty context before its window's")
            << QStringList{"window=main", "dialog="} << "edit" << "";
        QTest::newRow("registered again") << QStringList{"dialog=copy_to", "dialog=move_to"} << "edit" << "move_to";
        // Registering an empty context replaces the old one but does not remove the entry. If it
        // did, the search would go on and give "main".
        QTest::newRow("emptied again") << QStringList{"window=main", "dialog=copy_to", "dialog="} << "edit" << "";
    }

    void findContext()
    {
        QFETCH(QStringList, registered);
        QFETCH(QString, widget);
        QFETCH(QString, context);

        Windows windows;
        for (const QString& entry : std::as_const(registered)) {
            // Splits at the first equals sign: "dialog=" gives the name "dialog" and an empty
            // context.
            const QString name = entry.section(QLatin1Char('='), 0, 0);
            HelpManager::registerHelpContext(windows.byName(name), entry.section(QLatin1Char('='), 1));
        }
        const QWidget* asked = windows.byName(widget);
        // The lookup and the opening are checked for the same widget, so that both agree on the
        // context, also when the widget is null.
        QCOMPARE(HelpManager::findContext(asked), context);
        HelpManager::openHelpForWidget(asked);
        QCOMPARE(opened(), helpPages(context));
        // Without a site the local help gets the window of the asked widget, so asking for the
        // field names the dialog. With no widget it gets null.
        if (HelpManager::hasHelpSite())
            QVERIFY(m_shownOver.isEmpty());
        else
            QCOMPARE(m_shownOver, QList<QWidget*>{asked ? asked->window() : nullptr});
    }

    void aDestroyedWidgetTakesItsEntryAlong()
    {
        // The parent has a context of its own, so an entry that is rightly gone shows itself as
        // "parent", and one that stayed behind as "old".
        QWidget parent;
        HelpManager::registerHelpContext(&parent, QStringLiteral("parent"));
        // A later widget at the very same address.
        alignas(QWidget) unsigned char storage[sizeof(QWidget)];
        // Built in fixed storage because the heap need not hand out the same address twice. Such a
        // widget is ended by calling its destructor, not by delete.
        auto* first = new (storage) QWidget();
        HelpManager::registerHelpContext(first, QStringLiteral("old"));
        QCOMPARE(HelpManager::findContext(first), QStringLiteral("old"));
        first->~QWidget();
        // The storage is not from the heap, so the parent must not get to delete this child. The
        // guard below is declared after the parent and therefore runs before it.
        auto* second = new (storage) QWidget(&parent);
        // Gone before the parent, also when a check fails.
        const auto destroySecond = qScopeGuard([second] { second->~QWidget(); });
        // The premise of the test: with another address a leftover entry could not be noticed.
        QCOMPARE(static_cast<void*>(second), static_cast<void*>(first));
        QCOMPARE(HelpManager::findContext(second), QStringLiteral("parent"));
        HelpManager::registerHelpContext(second, QStringLiteral("new"));
        QCOMPARE(HelpManager::findContext(second), QStringLiteral("new"));
    }

    // The rows vary the modifiers and the place of the key press. Shift or Ctrl+Alt held with F1
    // must open the same page as F1 alone.
    void f1InAFilteredDialog_data()
    {
        QTest::addColumn<QString>("context");
        QTest::addColumn<int>("modifiers");
        QTest::addColumn<bool>("inField");

        QTest::newRow("F1") << "copy_to" << int(Qt::NoModifier) << false;
        QTest::newRow("F1 in a field") << "copy_to" << int(Qt::NoModifier) << true;
        QTest::newRow("Shift+F1") << "copy_to" << int(Qt::ShiftModifier) << true;
        QTest::newRow("Ctrl+Alt+F1") << "copy_to" << int(Qt::ControlModifier | Qt::AltModifier) << true;
        // The main window is registered as "main", yet the dialog's empty context has to win and
        // open the general page.
        QTest::newRow("dialog without a context") << "" << int(Qt::NoModifier) << true;
    }

    void f1InAFilteredDialog()
    {
        QFETCH(QString, context);
        QFETCH(int, modifiers);
        QFETCH(bool, inField);

        Windows windows;
        HelpManager::registerHelpContext(&windows.window, QStringLiteral("main"));
        HelpManager::installContextHelpEventFilter(windows.dialog, context);
        windows.dialog->show();
        QVERIFY(QTest::qWaitForWindowExposed(windows.dialog));
        // Qt hands a key press that the field does not accept on to its parent, the dialog, so
        // help must also come up while typing.
        QWidget* target = inField ? static_cast<QWidget*>(windows.edit) : windows.dialog;
        QTest::keyClick(target, Qt::Key_F1, Qt::KeyboardModifiers(modifiers));
        // The expected list has one page at most, so a press that was answered twice, for the
        // field and again for the dialog, would fail here.
        QCOMPARE(opened(), helpPages(context));
    }

    void otherKeysReachTheWidgetUnchanged_data()
    {
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("modifiers");

        QTest::newRow("A") << int(Qt::Key_A) << int(Qt::NoModifier);
        QTest::newRow("Shift+F2") << int(Qt::Key_F2) << int(Qt::ShiftModifier);
        QTest::newRow("Ctrl+Return") << int(Qt::Key_Return) << int(Qt::ControlModifier);
    }

    void otherKeysReachTheWidgetUnchanged()
    {
        QFETCH(int, key);
        QFETCH(int, modifiers);

        KeyTarget target;
        HelpManager::installContextHelpEventFilter(&target, QStringLiteral("copy_to"));
        const QKeyCombination combination{Qt::KeyboardModifiers(modifiers), Qt::Key(key)};
        QTest::keyClick(&target, combination.key(), combination.keyboardModifiers());
        // Both the key and its modifiers must arrive as sent, exactly once; the filter may take
        // nothing but F1.
        QCOMPARE(target.pressed, QList<QKeyCombination>{combination});
        QVERIFY(opened().isEmpty());
        // F1 does not reach it.
        QTest::keyClick(&target, Qt::Key_F1);
        // Still the one key from before, so the filter has consumed F1 instead of passing it on as
        // well.
        QCOMPARE(target.pressed.size(), 1);
        QCOMPARE(opened(), helpPages(QStringLiteral("copy_to")));
    }

    void f1ForAnObjectThatIsNoWidgetOpensTheGeneralPage()
    {
        QObject object;
        // Installed directly, without a context. An object that is no widget has no widget parents
        // to search, so no context is found.
        object.installEventFilter(HelpManager::instance());
        QKeyEvent press(QEvent::KeyPress, Qt::Key_F1, Qt::NoModifier);
        QCoreApplication::sendEvent(&object, &press);
        QCOMPARE(opened(), helpPages(QString()));
    }

    void helpForTheFocusedWidget()
    {
        // The first half needs a state without focus. A window left active by an earlier function
        // would change what is asked for.
        QVERIFY(QApplication::focusWidget() == nullptr);
        HelpManager::openHelpForFocusedWidget();
        QCOMPARE(opened(), helpPages(QString()));

        Windows windows;
        HelpManager::registerHelpContext(windows.dialog, QStringLiteral("rename"));
        // Here to be passed over: the focus is in the dialog, and the panel is not among its
        // parents.
        HelpManager::registerHelpContext(windows.panel, QStringLiteral("edit_path"));
        windows.dialog->show();
        QApplication::setActiveWindow(windows.dialog);
        // The application reports a focus widget only for its active window, so the activation has
        // to come before setFocus(), and the focus itself is waited for.
        QVERIFY(QTest::qWaitForWindowActive(windows.dialog));
        windows.edit->setFocus();
        QTRY_COMPARE(QApplication::focusWidget(), windows.edit);
        HelpManager::openHelpForFocusedWidget();
        // Skips the page opened in the first half. Without a site the list is empty, and so is its
        // remainder.
        QCOMPARE(opened().mid(1), helpPages(QStringLiteral("rename")));
    }

    void keyShortcutsPage()
    {
        if (!HelpManager::hasHelpSite())
            OB_SKIP_WITHOUT_SERVICE_STAND_IN();
        HelpManager::openKeyShortcuts();
        QCOMPARE(opened(), QStringList{OB::ServiceAddresses::homePageUrl().toString() + QStringLiteral("/keyshortcuts")});
    }

    void withoutTheHelpSite_data()
    {
        QTest::addColumn<bool>("localHelp");
        QTest::newRow("the program's own help") << true;
        QTest::newRow("nothing handed down") << false;
    }

    // A build without the maker's site opens no page of it, whatever asks,
    // but F1 is never silent: it shows what the program hands down (its key
    // shortcuts) over the window that asked, or says why there is no help.
    void withoutTheHelpSite()
    {
        QFETCH(bool, localHelp);
        // Takes away the address set by initFunction(). A build that has an address of its own
        // still has a site after this and cannot run the rest.
        m_helpSite.reset();
        if (!OB::ServiceAddresses::homePageUrl().isEmpty())
            QSKIP("this build has the maker's addresses");
        QVERIFY(!HelpManager::hasHelpSite());
        // Collected apart from m_shownOver, because the handler set here replaces the one from
        // initFunction().
        QList<QWidget*> shownOver;
        HelpManager::setLocalHelp(localHelp ? HelpManager::LocalHelp([&shownOver](QWidget* parent) {
            shownOver.append(parent);
        })
                                            : HelpManager::LocalHelp());
        Windows windows;
        HelpManager::installContextHelpEventFilter(windows.dialog, QStringLiteral("copy_to"));
        windows.dialog->show();
        QVERIFY(QTest::qWaitForWindowExposed(windows.dialog));

        ModalAnswerer answerer;
        // Arranged before the key press: the message is modal, so keyClick() does not return until
        // somebody has pressed its button.
        if (!localHelp)
            answerer.answer(ModalAnswer::button(QStringLiteral("OK")));
        QTest::keyClick(windows.edit, Qt::Key_F1);
        QVERIFY2(answerer.waitUntilDone(), qPrintable(answerer.failures().join('\n')));
        if (localHelp) {
            // F1 was pressed in the field, but the help belongs over the window around it.
            QCOMPARE(shownOver, QList<QWidget*>{windows.dialog});
            QVERIFY(answerer.seen().isEmpty());
        } else {
            QCOMPARE(answerer.seen().size(), 1);
            QCOMPARE(answerer.seen().first().text, HelpManager::noHelpSiteText());
        }

        HelpManager::openContextHelp(QString());
        HelpManager::openKeyShortcuts();
        // Covers F1 and the two direct calls before it: none of them may open a page.
        QVERIFY(opened().isEmpty());
    }
};

OB_GUI_TEST_MAIN(TestHelpManager)

#include "tst_helpmanager.moc"
