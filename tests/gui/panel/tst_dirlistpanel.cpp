/*
 * Drives a real, shown DirListPanel over a small tree of files and checks what it displays, stores
 * and opens. initFunction() builds the tree, packs an archive and puts a panel in the tree's root;
 * the tests then work through m_panel, m_tree and treeDir(), and cleanupFunction() drops both.
 * Most checks are table-driven: a _data() method fills rows and the method of the same name
 * fetches them. Sorting, view mode, bookmarks, preferences, shortcuts and the hooks for opening
 * files and folders are reached through application-wide objects, so a second panel can see what
 * the first one changed.
 */
#include "gui/panel/dirlistpanel.h"

#include "core/paths/pathutils.h"
#include "core/services/bookmarks.h"
#include "core/services/filter.h"
#include "core/tasks/coreobjects.h"
#include "gui/app/application.h"
#include "gui/dirlist/dirlistmodel.h"
#include "gui/dirlist/dirlistview.h"
#include "gui/dirlist/driveinfowidget.h"
#include "gui/dirlist/selectioninfowidget.h"
#include "gui/foundation/action.h"
#include "gui/foundation/actionbutton.h"
#include "gui/foundation/linepushbutton.h"
#include "gui/foundation/preferences.h"
#include "gui/foundation/shortcutmanager.h"
#include "gui/foundation/toolbar.h"
#include "gui/operations/operations.h"
#include "gui/operations/pathcompleter.h"
#include "gui/panel/dirbuttonbox.h"
#include "gui/panel/dirpathlineedit.h"
#include "gui/panel/panelfooter.h"

#include "archivertesthelpers.h"
#include "guitestmain.h"
#include "looktest.h"
#include "modalanswerer.h"
#include "pathcompletiontesting.h"
#include "temptree.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDir>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QMimeData>
#include <QScopeGuard>
#include <QSettings>
#include <QUrl>

#include <algorithm>
#include <memory>

using OB::DirListPanel;
using OB::Path;
using OB::Test::dirPath;
using OB::Test::ModalAnswer;
using OB::Test::ModalAnswerer;

namespace {

// The caller owns the returned object. Drag and drop events only point at their mime data, so it
// has to outlive every event built from it.
QMimeData* urlData(const QStringList& files)
{
    auto* data = new QMimeData;
    QList<QUrl> urls;
    for (const QString& file : files)
        urls.append(QUrl::fromLocalFile(file));
    data->setUrls(urls);
    return data;
}

}

// The row tables rely on this fixture: the root holds apple.txt, d, e, pack.zip and work, which is
// five items, and each text file is one byte long. Adding an entry to the root changes the counts
// expected of the footer in listRequestsAndFooter().
class TestDirListPanel : public OB::Test::GuiTest
{
    Q_OBJECT

    void initFunction() override
    {
        m_tree = std::make_unique<OB::Test::TempTree>();
        for (const char* dir : {"d", "d/inner", "e"})
            QVERIFY(m_tree->makeDir(QLatin1String(dir)));
        for (const char* file : {"apple.txt", "d/inner.txt", "work/inside.txt"})
            QVERIFY(m_tree->makeFile(QLatin1String(file), "x"));
        // The archiver runs inside "work" with a bare file name, so the entry is stored as
        // "inside.txt" at the top of the archive. The row that opens "pack.zip/inside.txt" depends
        // on that; packing from the root would store it below "work".
        QCOMPARE(OB::Test::runArchiver({QStringLiteral("a"), QStringLiteral("-bd"), m_tree->path("pack.zip"),
                                        QStringLiteral("inside.txt")},
                                       m_tree->path("work")),
                 0);
        // The panel comes last because goToDir() needs the finished tree. A panel that starts in
        // treeDir() is also what lets the tests treat that folder as "unchanged".
        m_panel = makePanel();
        QVERIFY(m_panel->listView()->goToDir(treeDir()));
    }

    void cleanupFunction() override
    {
        // The panel goes before the tree whose folder it is showing.
        m_panel.reset();
        m_tree.reset();
    }

    // The panel is made without a parent, so the unique_ptr is its only owner. It is shown at once
    // because QWidget::isVisible() is true only when all ancestors are shown, and many checks here
    // ask exactly that. Settings are not loaded here; tests that need them call loadFromSettings()
    // themselves.
    std::unique_ptr<DirListPanel> makePanel() const
    {
        auto panel = std::make_unique<DirListPanel>(nullptr, nullptr);
        panel->resize(640, 400);
        panel->show();
        return panel;
    }

    // An empty argument means the root of the tree, so an empty "dir" cell in the row tables
    // stands for the root, while "d" stands for the folder d below it.
    Path treeDir(const QString& relative = QString()) const
    {
        return dirPath(relative.isEmpty() ? m_tree->root() : m_tree->path(relative));
    }

    // Types the text into the opened location editor and confirms it.
    void confirmLocation(const QString& text)
    {
        m_panel->changeLocation();
        // setText() replaces the whole text, so whatever the editor was opened with has no part in
        // the result. The key then goes straight to the editor, whichever widget has the focus. A
        // message box raised by the confirmation is open during this call, so its answer must be
        // queued beforehand.
        m_panel->pathEdit()->setText(text);
        QTest::keyClick(m_panel->pathEdit(), Qt::Key_Return);
    }

    // Members are destroyed in reverse order of declaration, so with the tree declared first the
    // panel is still the first to go if cleanupFunction() has not run.
    std::unique_ptr<OB::Test::TempTree> m_tree;
    std::unique_ptr<DirListPanel> m_panel;

    // The panel's look: nothing outside it, and the visible buttons of the
    // path bar of one height, side by side, none smaller than it needs.
    bool pathBarLaidOut() const
    {
        const QStringList outside = OB::Test::widgetsOutside(*m_panel);
        if (!outside.isEmpty()) {
            qWarning() << "outside the panel:" << outside;
            return false;
        }
        QList<QAbstractButton*> buttons;
        for (QAbstractButton* button : m_panel->panelActionButtons())
            if (button->isVisible())
                buttons.append(button);
        // The casts give both filter buttons one pointer type, which the braced list needs. Hidden
        // ones are left out, as they take no room in the row.
        for (QAbstractButton* button : {static_cast<QAbstractButton*>(m_panel->quickFilterButton()),
                                        static_cast<QAbstractButton*>(m_panel->filterButton())})
            if (button->isVisible())
                buttons.append(button);
        // Ordered by position on screen, not by the order of collection, so that each button can
        // be compared with its left neighbour alone.
        std::sort(buttons.begin(), buttons.end(),
                  [](const QAbstractButton* a, const QAbstractButton* b) { return a->x() < b->x(); });
        for (qsizetype i = 0; i < buttons.size(); ++i) {
            const QAbstractButton* button = buttons.at(i);
            const QSize needed = button->minimumSizeHint();
            if (button->width() < needed.width() || button->height() < needed.height()) {
                qWarning() << button->metaObject()->className() << button->text() << button->size() << "needs" << needed;
                return false;
            }
            if (button->height() != buttons.first()->height()) {
                qWarning() << button->metaObject()->className() << button->text() << "is" << button->height()
                           << "high, not" << buttons.first()->height();
                return false;
            }
            // QRect::right() is left + width - 1, the last column inside the rectangle. A button
            // at 0 with width 20 ends at 19: a neighbour starting at 20 passes, one starting at 19
            // shares a column and fails.
            if (i > 0 && buttons.at(i - 1)->geometry().right() >= button->geometry().left()) {
                qWarning() << button->metaObject()->className() << button->text() << "overlaps the one before";
                return false;
            }
        }
        // With no visible button the loop checks nothing, so an empty bar counts as a failure and
        // not as a good layout.
        return !buttons.isEmpty();
    }

private slots:
    void sortingIsStoredForBothPanels()
    {
        m_panel->listView()->changeSortColumn(2);
        // The order is set explicitly after the column, so the expected result does not depend on
        // which order changeSortColumn() leaves behind.
        m_panel->listView()->setSorting(2, Qt::DescendingOrder);
        QSettings* settings = OB::CoreObjects::settings();
        QCOMPARE(settings->value(QStringLiteral("SortColumn")).toInt(), 2);
        QCOMPARE(settings->value(QStringLiteral("SortOrder")).toInt(), int(Qt::DescendingOrder));

        // A second panel reading the same settings shows that the values are shared and not kept
        // per panel.
        const auto other = makePanel();
        other->loadFromSettings();
        QCOMPARE(other->listModel()->sortColumn(), 2);
        QCOMPARE(other->listModel()->sortOrder(), Qt::DescendingOrder);
    }

    void storedColumnThatNoLongerExistsSortsByName()
    {
        // Column 9 is outside the model's columns and falls back to 0. The order is judged
        // separately: the stored 1 is Qt::DescendingOrder and survives although the column was
        // rejected.
        OB::CoreObjects::settings()->setValue(QStringLiteral("SortColumn"), 9);
        OB::CoreObjects::settings()->setValue(QStringLiteral("SortOrder"), 1);
        m_panel->loadFromSettings();
        QCOMPARE(m_panel->listModel()->sortColumn(), 0);
        QCOMPARE(m_panel->listModel()->sortOrder(), Qt::DescendingOrder);
    }

    void thumbnailModeKey_data()
    {
        QTest::addColumn<int>("preference");
        QTest::addColumn<bool>("written");
        QTest::addColumn<bool>("readBack");
        QTest::newRow("remember for folders") << 0 << false << false;
        QTest::newRow("remember for panels") << 1 << true << true;
        QTest::newRow("do not remember") << 2 << false << false;
    }

    void thumbnailModeKey()
    {
        QFETCH(int, preference);
        QFETCH(bool, written);
        QFETCH(bool, readBack);
        // The preference has to be in place before the view mode changes, because that change is
        // the moment when the key is written or left out.
        OB::Preferences::thumbnailMode.setValue(OB::ThumbnailMode(preference));
        QSettings* settings = OB::CoreObjects::settings();
        m_panel->listView()->setViewMode(OB::ViewMode::Thumbnails);
        QCOMPARE(settings->contains(QStringLiteral("ThumbnailMode")), written);
        if (written)
            QCOMPARE(settings->value(QStringLiteral("ThumbnailMode")).toBool(), true);

        // A stored key counts only while the preference remembers for panels.
        settings->setValue(QStringLiteral("ThumbnailMode"), true);
        // The key now exists in all rows, so a difference between them can only come from how
        // loadFromSettings() weighs the preference. With preference 0 the first panel wrote
        // nothing, and this one must ignore the key put there by hand.
        const auto other = makePanel();
        other->loadFromSettings();
        QCOMPARE(other->listView()->viewMode() == OB::ViewMode::Thumbnails, readBack);
    }

    void actionsHaveKeysOnlyWhileActive()
    {
        OB::ShortcutManager* manager = OB::Application::shortcutManager();
        QVERIFY(manager);
        // Listed in the order of panelActions(), since hasKeys() pairs the two by index: 0 change
        // location, 1 previous, 2 next, 3 parent, 4 bookmark. Other tests use the same positions,
        // so a new or moved action means changing them all.
        const QList<const OB::Shortcut*> entries{&manager->m_changeLocation, &manager->m_goToPreviousLocation,
                                                 &manager->m_goToNextLocation, &manager->m_goToParent,
                                                 &manager->m_editBookmark};
        QCOMPARE(manager->m_changeLocation.currentShortcuts(), QList<QKeySequence>{QKeySequence(Qt::Key_Space)});
        const auto hasKeys = [&entries](const DirListPanel& panel, bool bound) {
            const QList<OB::Action*> actions = panel.panelActions();
            for (int i = 0; i < actions.size(); ++i) {
                // For an inactive panel the expected list is empty. Two panels holding the same
                // keys in one window would make the shortcuts ambiguous to Qt.
                const QList<QKeySequence> expected = bound ? entries.at(i)->currentShortcuts() : QList<QKeySequence>();
                if (actions.at(i)->shortcuts() != expected)
                    return false;
            }
            return true;
        };
        const auto other = makePanel();
        m_panel->setActive(true);
        other->setActive(false);
        QVERIFY(hasKeys(*m_panel, true));
        QVERIFY(hasKeys(*other, false));
        QVERIFY(m_panel->isActive());
        QVERIFY(!other->isActive());
        QVERIFY(m_panel->dirButtonBox()->isActive());

        // Swapping the roles shows that the keys are taken away on deactivation as well as given
        // on activation.
        m_panel->setActive(false);
        other->setActive(true);
        QVERIFY(hasKeys(*m_panel, false));
        QVERIFY(hasKeys(*other, true));

        // The user's keys reach the active panel without reactivation.
        manager->m_changeLocation.customShortcuts = {QKeySequence(Qt::Key_F9)};
        emit manager->shortcutsChanged();
        QCOMPARE(other->panelActions().first()->shortcuts(), QList<QKeySequence>{QKeySequence(Qt::Key_F9)});
        QVERIFY(m_panel->panelActions().first()->shortcuts().isEmpty());
    }

    void buttonTextElision_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("shown");
        const QString c24 = QStringLiteral("abcdefghijklmnopqrstuvwx");
        // The limit is 24 characters. Longer text keeps its first 12 and last 12 around three
        // dots, so 25 characters lose just the middle "m" and the result, at 27, is longer than
        // the input.
        QTest::newRow("24 whole") << c24 << c24;
        QTest::newRow("25 elided") << c24 + QLatin1Char('y')
                                   << QStringLiteral("abcdefghijkl...nopqrstuvwxy");
        // The first 12 characters end in the first half of "&&". That half is dropped, leaving 11
        // letters before the dots; the last 12 characters are plain letters and stay whole.
        QTest::newRow("pair split at the head") << QStringLiteral("abcdefghijk&&lmnopqrstuvw")
                                                << QStringLiteral("abcdefghijk...lmnopqrstuvw");
        // Here the pair fills places 11 and 12, so it fits into the head complete and is kept.
        QTest::newRow("pair whole at the head") << QStringLiteral("abcdefghij&&klmnopqrstuvwxyz")
                                                << QStringLiteral("abcdefghij&&...opqrstuvwxyz");
        // The last 12 characters would begin with the second half of the pair. It is dropped,
        // which leaves 11 characters after the dots.
        QTest::newRow("pair split at the tail") << QStringLiteral("abcdefghijklmnop&&qrstuvwxyzA")
                                                << QStringLiteral("abcdefghijkl...qrstuvwxyzA");
    }

    void buttonTextElision()
    {
        QFETCH(QString, text);
        QFETCH(QString, shown);
        const QString elided = DirListPanel::elidedButtonText(text);
        QCOMPARE(elided, shown);
        // No lone "&" is left to be read as a mnemonic.
        QVERIFY(!QString(elided).remove(QStringLiteral("&&")).contains(QLatin1Char('&')));
    }

    void quickFilterButton_data()
    {
        QTest::addColumn<QString>("filter");
        QTest::addColumn<QString>("text");
        QTest::newRow("24") << QStringLiteral("abcdefghijklmnopqrstuvwx")
                            << QStringLiteral(" abcdefghijklmnopqrstuvwx ");
        QTest::newRow("25") << QStringLiteral("abcdefghijklmnopqrstuvwxy")
                            << QStringLiteral(" abcdefghijkl...nopqrstuvwxy ");
        QTest::newRow("ampersand") << QStringLiteral("a&b") << QStringLiteral(" a&&b ");
        // Shows that ampersands are doubled before the text is cut. Doubling makes 28 characters,
        // the cut at 12 splits the pair, and the remaining half goes. Cutting first would keep the
        // "&" and then double it, giving "abcdefghijk&&..." instead.
        QTest::newRow("ampersand at the cut") << QStringLiteral("abcdefghijk&lmnopqrstuvwxyz")
                                              << QStringLiteral(" abcdefghijk...opqrstuvwxyz ");
    }

    void quickFilterButton()
    {
        QFETCH(QString, filter);
        QFETCH(QString, text);
        OB::LinePushButton* button = m_panel->quickFilterButton();
        // isHidden() reports the button's own state, whatever its ancestors do, so it tells a
        // button that was hidden on purpose from one whose parent is not shown.
        QVERIFY(button->isHidden());
        m_panel->listView()->setQuickFilter(filter);
        QCOMPARE(button->text(), text);
        QVERIFY(!button->isHidden());
        QVERIFY(!button->toolTip().isEmpty());

        // The button is also the way to remove the filter: one click must clear the model's
        // filter, hide the button and empty its text.
        QTest::mouseClick(button, Qt::LeftButton);
        QVERIFY(m_panel->listModel()->quickFilter().isEmpty());
        QVERIFY(button->isHidden());
        QVERIFY(button->text().isEmpty());
    }

    void filterButtonDoublesAmpersands()
    {
        OB::LinePushButton* button = m_panel->filterButton();
        m_panel->listView()->setFilter(OB::Filter({QStringLiteral("r&d"), QStringLiteral("txt")}, {}, {}));
        QCOMPARE(button->text(), QStringLiteral(" *.r&&d *.txt "));
        // The tooltip keeps the single "&", unlike the button text, where a single one would be
        // taken as a mnemonic mark and not displayed.
        QVERIFY(button->toolTip().endsWith(QStringLiteral(": *.r&d *.txt")));
        QVERIFY(!button->isHidden());

        QTest::mouseClick(button, Qt::LeftButton);
        QVERIFY(m_panel->listModel()->filter().isNull());
        QVERIFY(button->isHidden());
    }

    void location_data()
    {
        // Each row is typed with the panel in the root of the tree. "-" and an empty "dir"
        // therefore lead to the same expected folder; the dash only says that no move is meant.
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("dir");          // below the tree; "-" for unchanged
        QTest::addColumn<QString>("current");      // the current item's name; empty: not checked
        QTest::addColumn<QStringList>("answers");  // the boxes in order: a button to click
        QTest::addColumn<QString>("seen");         // part of the first box's text
        QTest::addColumn<bool>("editorOpen");
        const QStringList none;
        QTest::newRow("empty closes") << QString() << QStringLiteral("-") << QString() << none << QString() << false;
        QTest::newRow("bookmark in other case") << QStringLiteral("MY PLACE") << QStringLiteral("e") << QString()
                                                << none << QString() << false;
        QTest::newRow("bare subfolder") << QStringLiteral("d") << QStringLiteral("d") << QString() << none
                                        << QString() << false;
        QTest::newRow("missing subfolder") << QStringLiteral("nope") << QStringLiteral("-") << QString()
                                           << QStringList{QStringLiteral("OK")}
                                           << QStringLiteral("Path does not exist.") << true;
        QTest::newRow("file becomes current") << QStringLiteral("d/inner.txt") << QStringLiteral("d")
                                              << QStringLiteral("inner.txt") << none << QString() << false;
        QTest::newRow("archive with slash opens") << QStringLiteral("pack.zip/") << QStringLiteral("pack.zip")
                                                  << QString() << none << QString() << false;
        // The trailing slash decides: "pack.zip/" enters the archive, while "pack.zip" stays in
        // the folder and makes the archive the current item, as for any other file.
        QTest::newRow("archive without slash is current") << QStringLiteral("pack.zip") << QString()
                                                          << QStringLiteral("pack.zip") << none << QString()
                                                          << false;
        QTest::newRow("item inside an archive") << QStringLiteral("pack.zip/inside.txt")
                                                << QStringLiteral("pack.zip") << QStringLiteral("inside.txt")
                                                << none << QString() << false;
    }

    void location()
    {
        QFETCH(QString, typed);
        QFETCH(QString, dir);
        QFETCH(QString, current);
        QFETCH(QStringList, answers);
        QFETCH(QString, seen);
        QFETCH(bool, editorOpen);
        // Stored as "My Place" and typed as "MY PLACE" in one row, so that row passes only if
        // bookmark names are matched without regard to case.
        OB::CoreObjects::bookmarks()->addBookmark({QStringLiteral("My Place"), treeDir(QStringLiteral("e")), {}});

        // The answers are queued before the text is confirmed, because a modal box holds up
        // confirmLocation() until something closes it.
        ModalAnswerer answerer;
        for (const QString& answer : answers)
            answerer.answer(ModalAnswer::button(answer));
        confirmLocation(typed);
        QVERIFY2(answerer.waitUntilDone(), qPrintable(answerer.failures().join(QLatin1Char('\n'))));
        // value(0) yields a default entry when no box appeared, so the check then fails with an
        // empty text and does not index past the end.
        if (!seen.isEmpty())
            QVERIFY2(answerer.seen().value(0).text.contains(seen), qPrintable(answerer.seen().value(0).text));

        const Path expectedDir = dir == QLatin1String("-") ? treeDir() : treeDir(dir);
        QCOMPARE(m_panel->currentDir().toString(), expectedDir.toString());
        if (dir.endsWith(QLatin1String(".zip")))
            QVERIFY(m_panel->currentDir().isArchiveRoot());
        if (!current.isEmpty())
            QCOMPARE(m_panel->currentPath().name(), current);
        // The editor and the path bar share one place, so exactly one of them may be visible.
        // After an error the editor stays open with the typed text, ready to be corrected.
        QCOMPARE(m_panel->pathEdit()->isVisible(), editorOpen);
        QCOMPARE(m_panel->pathBar()->isVisible(), !editorOpen);
        if (editorOpen)
            QCOMPARE(m_panel->pathEdit()->text(), typed);
    }

    // Typed to the end and confirmed, the folder typed is the one opened,
    // not the first of its siblings that starts with its name.
    void returnOpensTheFolderTyped()
    {
        // Makes p/a and its fourteen siblings p/ab to p/ao. All of them begin with "a", so the
        // completer has many candidates besides the exact one.
        QVERIFY(m_tree->makeDir(QStringLiteral("p/a")));
        for (char c = 'b'; c <= 'o'; ++c)
            QVERIFY(m_tree->makeDir(QStringLiteral("p/a") + QLatin1Char(c)));
        m_panel->changeLocation();
        OB::DirPathLineEdit* edit = m_panel->pathEdit();
        auto* completer = edit->findChild<OB::PathCompleter*>();
        QVERIFY(completer);
        // The offscreen platform leaves the closed popup the active window;
        // the panel's activation, coming later, would take the focus from
        // the editor while the next popup is on its way.
        completer->close();
        m_panel->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(m_panel.get()));
        edit->setFocus();
        QCOMPARE(QApplication::focusWidget(), static_cast<QWidget*>(edit));
        // As typed: every key the user types rebuilds the popup from the text.
        edit->setText(m_tree->path(QStringLiteral("p/a")));
        completer->showPopup();
        // The listing arrives asynchronously. Pressing Return before it is complete and the popup
        // is up would not exercise the choice among the siblings.
        QTRY_VERIFY(!completer->model()->isWaitingForListing());
        QTRY_VERIFY(completer->popup()->isVisible());
        // Where the keyboard goes while the popup is open.
        QTest::keyClick(completer->popup(), Qt::Key_Return);
        QTRY_COMPARE(m_panel->currentDir().toString(), treeDir(QStringLiteral("p/a")).toString());
    }

    // Hiding the editor while it holds the keyboard would pass the keys to
    // the next widget; after a confirmed location they are this panel's list's.
    void confirmedLocationGivesKeysToTheList()
    {
        confirmLocation(QStringLiteral("d"));
        QCOMPARE(m_panel->currentDir().toString(), treeDir(QStringLiteral("d")).toString());
        QVERIFY(!m_panel->pathEdit()->isVisible());
        const QWidget* focused = m_panel->focusWidget();
        QVERIFY2(focused == m_panel->listView() || m_panel->listView()->isAncestorOf(focused),
                 focused ? focused->metaObject()->className() : "no widget");
    }

    // The folder vanishes between the parsing and the listing: after the
    // warning the editor has the keyboard again, its text all selected, so
    // the next keystroke replaces it.
    void failureRefocusesEditorWithTextSelected()
    {
        const QString typed = QStringLiteral("d/inner");
        // The hook is static and so applies to every panel, and its lambda captures this test
        // object. It is cleared right after the confirmation, before the first check that could
        // leave the function early.
        DirListPanel::setBeforeGoingHook([this](const Path&) { QDir(m_tree->path("d/inner")).removeRecursively(); });
        ModalAnswerer answerer;
        answerer.answer(ModalAnswer::button(QStringLiteral("OK")));
        confirmLocation(typed);
        DirListPanel::setBeforeGoingHook({});
        QVERIFY2(answerer.waitUntilDone(), qPrintable(answerer.failures().join(QLatin1Char('\n'))));

        QCOMPARE(m_panel->currentDir().toString(), treeDir().toString());
        QVERIFY(m_panel->pathEdit()->isVisible());
        QCOMPARE(m_panel->pathEdit()->text(), typed);
        // Polled, since the selection may be made only when later events are processed. Comparing
        // the selected text with the whole typed text proves that all of it is selected.
        QTRY_COMPARE(m_panel->pathEdit()->selectedText(), typed);
        QCOMPARE(m_panel->focusWidget(), static_cast<QWidget*>(m_panel->pathEdit()));
    }

    void relativeTextAtRootAsksToSearch()
    {
        m_panel->setCurrentDir(Path(QStringLiteral("/")));
        ModalAnswerer answerer;
        // Declining the search closes the editor and leaves the folder alone, unlike the missing
        // subfolder in location(), where the editor stays open.
        answerer.answer(ModalAnswer::button(QDialogButtonBox::No));
        confirmLocation(QStringLiteral("../x"));
        QVERIFY(answerer.waitUntilDone());
        QCOMPARE(answerer.seen().value(0).text, QStringLiteral("Do you want to search for folder \"../x\"?"));
        QVERIFY(!m_panel->pathEdit()->isVisible());
        QCOMPARE(m_panel->currentDir(), Path(QStringLiteral("/")));
    }

    void storedFolder_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("dir");   // below the tree; "~" for home
        QTest::newRow("a folder") << QStringLiteral("d/inner") << QStringLiteral("d/inner");
        QTest::newRow("a file goes to its folder") << QStringLiteral("d/inner.txt") << QStringLiteral("d");
        // Going up from apple.txt/x/y reaches the file apple.txt, and a file leads to its folder,
        // here the root of the tree.
        QTest::newRow("below a file goes up") << QStringLiteral("apple.txt/x/y") << QString();
        // Climbing is not the general rule for missing folders: the parent of "gone" exists, yet
        // the panel goes to the fallback folder.
        QTest::newRow("missing goes home") << QStringLiteral("gone/x") << QStringLiteral("~");
    }

    void storedFolder()
    {
        QFETCH(QString, text);
        QFETCH(QString, dir);
        m_panel->setCurrentDir(m_tree->path(text));
        const Path expected = dir == QLatin1String("~") ? OB::PathUtils::getFallbackDir() : treeDir(dir);
        QCOMPARE(m_panel->currentDir().toString(), expected.toString());
    }

    void folderChangeUpdatesBarAndActions()
    {
        // The spy is created after the panel has reached the tree's root, so it counts only the
        // move to d, which must emit the signal once.
        QSignalSpy changed(m_panel.get(), &DirListPanel::currentDirChanged);
        m_panel->editLocation();
        QVERIFY(m_panel->pathEdit()->isVisible());
        QCOMPARE(m_panel->panelActions().at(4)->text(), QStringLiteral("Add bookmark..."));
        // The bookmark is added before the move, so arriving in d is what must turn the action at
        // index 4 from adding to editing.
        OB::CoreObjects::bookmarks()->addBookmark({QStringLiteral("D"), treeDir(QStringLiteral("d")), {}});
        m_panel->setCurrentDir(treeDir(QStringLiteral("d")));
        QCOMPARE(changed.size(), 1);
        QVERIFY(!m_panel->pathEdit()->isVisible());
        QCOMPARE(m_panel->dirButtonBox()->path(), treeDir(QStringLiteral("d")));
        QCOMPARE(m_panel->panelActions().at(4)->text(), QStringLiteral("Edit bookmark..."));
        QCOMPARE(m_panel->panelActions().at(4)->iconName(), QStringLiteral("bookmark.svg"));
        // Index 1, going back, is enabled because the tree's root is now in the history. Index 3,
        // going to the parent, is enabled in d and must be disabled at "/", which has none.
        QVERIFY(m_panel->panelActions().at(1)->isEnabled());
        QVERIFY(m_panel->panelActions().at(3)->isEnabled());
        m_panel->setCurrentDir(Path(QStringLiteral("/")));
        QVERIFY(!m_panel->panelActions().at(3)->isEnabled());
    }

    void toolbarFollowsPreferences()
    {
        using Position = OB::Preferences::ActionPosition;
        OB::Preferences::changeLocationActionPosition.setValue(Position::MainToolBar);
        OB::Preferences::backwardAndForwardActionsPosition.setValue(Position::NotShown);
        OB::Preferences::goToParentActionPosition.setValue(Position::PanelToolBar);
        OB::Preferences::bookmarkActionPosition.setValue(Position::NotShown);
        // One signal after all four values lets the panel apply them together. Back and forward
        // share one preference, so four values cover five buttons, and a button placed on the main
        // toolbar counts as hidden here.
        emit OB::Preferences::instance()->toolbarsChanged();
        QList<bool> shown;
        for (QWidget* button : m_panel->panelActionButtons())
            shown.append(!button->isHidden());
        QCOMPARE(shown, (QList<bool>{false, false, false, true, false}));
        // isHidden() is needed for buttons and toolbar alike, as isVisible() would mix a button's
        // own state with that of its toolbar. With the last button gone, the toolbar must hide
        // itself too.
        QVERIFY(!m_panel->toolBar()->isHidden());

        OB::Preferences::goToParentActionPosition.setValue(Position::NotShown);
        emit OB::Preferences::instance()->toolbarsChanged();
        QVERIFY(m_panel->toolBar()->isHidden());
    }

    void dropOnPathBar_data()
    {
        QTest::addColumn<QStringList>("files");
        QTest::addColumn<bool>("accepted");
        QTest::newRow("one file") << QStringList{QStringLiteral("d/inner.txt")} << true;
        QTest::newRow("two files") << QStringList{QStringLiteral("apple.txt"), QStringLiteral("d/inner.txt")}
                                   << false;
    }

    void dropOnPathBar()
    {
        QFETCH(QStringList, files);
        QFETCH(bool, accepted);
        QStringList paths;
        for (const QString& file : files)
            paths.append(m_tree->path(file));
        const std::unique_ptr<QMimeData> data(urlData(paths));
        QWidget* bar = m_panel->pathBar();
        const QPoint at(bar->width() / 2, bar->height() / 2);

        QDragEnterEvent enter(at, Qt::CopyAction | Qt::MoveAction, data.get(), Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(bar, &enter);
        QCOMPARE(enter.isAccepted(), accepted);
        QCOMPARE(m_panel->floatingDropButton() != nullptr, accepted);
        QDragMoveEvent move(at, Qt::CopyAction | Qt::MoveAction, data.get(), Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(bar, &move);
        if (accepted) {
            QVERIFY(m_panel->floatingDropButton()->isVisible());
            const QWidget* button = m_panel->floatingDropButton();
            // The floating button is centred on the pointer in screen coordinates, hence
            // mapToGlobal(). Halves are integer divisions on both sides.
            QCOMPARE(button->x() + button->width() / 2, bar->mapToGlobal(at).x());
            QCOMPARE(button->y() + button->height() / 2, bar->mapToGlobal(at).y());
        }
        // The drop is sent in the refused case as well, to show that two files neither move the
        // panel nor leave a floating button behind.
        QDropEvent drop(QPointF(at), Qt::CopyAction | Qt::MoveAction, data.get(), Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(bar, &drop);
        QVERIFY(!m_panel->floatingDropButton());
        if (accepted) {
            // A dropped file is treated like a typed one: the panel opens its folder and makes the
            // file current.
            QCOMPARE(m_panel->currentDir(), treeDir(QStringLiteral("d")));
            QCOMPARE(m_panel->currentPath().name(), QStringLiteral("inner.txt"));
        } else {
            QCOMPARE(m_panel->currentDir(), treeDir());
        }
    }

    // The panel acts on its list's requests and feeds its footer: a file
    // activated in the list opens, the footer sums up the selection and
    // shows the free space of the folder's drive.
    void listRequestsAndFooter()
    {
        QList<QUrl> opened;
        // The opener records the URL and reports success, so no desktop program is started by the
        // test.
        OB::Operations::setDesktopOpener([&opened](const QUrl& url) {
            opened.append(url);
            return true;
        });
        // The opener refers to the local list "opened". The guard is declared after that list, so
        // it runs before the list is destroyed, also when a failed check returns early.
        const auto restore = qScopeGuard([] { OB::Operations::setDesktopOpener({}); });
        OB::DirListView* view = m_panel->listView();
        view->setFocus();
        view->setCurrentItem(Path::fromString(m_tree->path("apple.txt"), false), OB::ListView::NoScrolling);
        QTest::keyClick(view, Qt::Key_Return);
        QCOMPARE(opened, QList<QUrl>{QUrl::fromLocalFile(m_tree->path("apple.txt"))});

        const OB::PanelFooter* footer = m_panel->footer();
        QVERIFY(footer->selectionInfo()->isVisibleTo(m_panel.get()));
        QCOMPARE(footer->selectionInfo()->text(), QStringLiteral("5 item(s)"));
        // Start and end are the same index, so just apple.txt is selected. Its content is "x",
        // which gives 1 B, in 1 of the 5 items of the root.
        m_panel->listModel()->selectItems(view->currentIndex(), view->currentIndex(), true);
        QCOMPARE(footer->selectionInfo()->text(), QStringLiteral("Selected 1 B in 1 of 5 item(s)"));
        QVERIFY(footer->driveInfo()->isVisibleTo(m_panel.get()));
        QVERIFY(!footer->driveInfo()->rootPath().isNull());
        QVERIFY(footer->driveInfo()->text().endsWith(QStringLiteral(" free ")));
    }

    void look_data()
    {
        OB::Test::addLookRows({OB::Test::plainLook, OB::Test::twentyPointLook, OB::Test::scaledLook});
    }

    // Nothing cut off, the buttons of the path bar in one row of one height,
    // none over another, each at least as large as its content needs, with
    // the filters shown; the location editor whole while it is open.
    void look()
    {
        OB_TAKE_LOOK();
        m_panel->setActive(true);
        m_panel->listView()->setQuickFilter(QStringLiteral("a&b"));
        m_panel->listView()->setFilter(OB::Filter({QStringLiteral("txt")}, {}, {}));
        m_panel->resize(720, 360);
        // Layout changes are posted, not applied at once. Delivering the pending requests here
        // makes the picture and the geometry checks see the final layout at 720 by 360.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
        const QPixmap picture = m_panel->grab();
        QCOMPARE(picture.devicePixelRatio(), look.scale);
        QVERIFY(OB::Test::keepGrab(picture, QStringLiteral("dirlistpanel"), look));
        QVERIFY(m_panel->quickFilterButton()->isVisible());
        QVERIFY(m_panel->filterButton()->isVisible());
        QVERIFY(pathBarLaidOut());

        m_panel->editLocation();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
        QVERIFY(OB::Test::keepGrab(m_panel->grab(), QStringLiteral("dirlistpanel-editing"), look));
        // The location editor takes the place of the folder buttons, whole.
        auto* editor = m_panel->findChild<OB::DirPathLineEdit*>();
        QVERIFY(editor && editor->isVisible());
        // The editor's position is relative to its own parent, so it is mapped to the panel before
        // the whole rectangle is compared with the panel's.
        QVERIFY(m_panel->rect().contains(QRect(editor->mapTo(m_panel.get(), QPoint()), editor->size())));
        QVERIFY(editor->height() >= editor->minimumSizeHint().height());
    }
};

// The class with Q_OBJECT is defined in this source file and not in a header, so its moc output
// has to be included here, after the class.
OB_GUI_TEST_MAIN(TestDirListPanel)
#include "tst_dirlistpanel.moc"
