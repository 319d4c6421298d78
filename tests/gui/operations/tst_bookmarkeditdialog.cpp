/*
 * Drives the bookmark dialog through its fields and buttons, and then the front end,
 * Operations::editBookmark(), which stores the result. Before a test, the shared list gets three
 * bookmarks on folders of a fresh temporary tree, and a fourth folder stays without one; the path
 * handed to the dialog decides whether it opens to add or to edit. Accepting only hands the fields
 * back through bookmark(), while Remove changes the shared list itself, so what an accepted dialog
 * stores is tested through editBookmark().
 */
#include "core/services/bookmarks.h"
#include "core/tasks/coreobjects.h"
#include "gui/foundation/keyshortcutedit.h"
#include "gui/foundation/lineedit.h"
#include "gui/foundation/pushbutton.h"
#include "gui/operations/bookmarkeditdialog.h"
#include "gui/operations/bookmarkspreferences.h"
#include "gui/operations/operations.h"
#include "gui/operations/pathlineedit.h"

#include "bookmarkstesting.h"
#include "guitestmain.h"
#include "looktest.h"
#include "modalanswerer.h"
#include "openwindows.h"
#include "temptree.h"

#include <QSignalSpy>

using OB::Bookmark;
using OB::BookmarkEditDialog;
using OB::Path;
using OB::Test::makeBookmark;

namespace {

// The path field is a LineEdit as well and turns up in the same search, so it has to be skipped to
// reach the name field.
OB::LineEdit* nameEdit(const BookmarkEditDialog& dialog)
{
    for (OB::LineEdit* edit : dialog.findChildren<OB::LineEdit*>())
        if (!qobject_cast<OB::PathLineEdit*>(edit))
            return edit;
    return nullptr;
}

OB::PathLineEdit* pathEdit(const BookmarkEditDialog& dialog)
{
    return dialog.findChild<OB::PathLineEdit*>();
}

OB::KeyShortcutEdit* shortcutEdit(const BookmarkEditDialog& dialog)
{
    return dialog.findChild<OB::KeyShortcutEdit*>();
}

// The text must match in full, dots included. Null means that the dialog has no such button, which
// is not the same as a hidden one: a hidden button is still found.
OB::PushButton* button(const BookmarkEditDialog& dialog, const QString& text)
{
    for (OB::PushButton* candidate : dialog.findChildren<OB::PushButton*>())
        if (candidate->text() == text)
            return candidate;
    return nullptr;
}

// Found by its default flag, because its text changes with the mode between Add and Update.
OB::PushButton* confirmButton(const BookmarkEditDialog& dialog)
{
    for (OB::PushButton* candidate : dialog.findChildren<OB::PushButton*>())
        if (candidate->isDefault())
            return candidate;
    return nullptr;
}

// As the user types it: only user edits update the buttons.
void type(QLineEdit* edit, const QString& text)
{
    // The deletion is a user edit in itself, so an empty text needs no key: the row "no name"
    // relies on it to disable the confirm button. The keys go straight to the widget, so the
    // dialog need not be shown.
    edit->selectAll();
    edit->del();
    if (!text.isEmpty())
        QTest::keyClicks(edit, text);
}

}

class TestBookmarkEditDialog : public OB::Test::GuiTest
{
    Q_OBJECT

private:
    std::unique_ptr<OB::Test::TempTree> m_tree;

    Path dir(const QString& name) const { return Path::fromString(m_tree->path(name), true); }
    Bookmark bookmark(const QString& name, const QString& folder, const QKeySequence& keys = QKeySequence()) const
    {
        return makeBookmark(name, m_tree->path(folder), keys);
    }

protected:
    void initFunction() override
    {
        m_tree = std::make_unique<OB::Test::TempTree>();
        QVERIFY(m_tree->isValid());
        // The folders have to exist on disk, since the dialog refuses to accept a path that leads
        // nowhere.
        for (const char* folder : {"music", "photos", "work", "plain"})
            QVERIFY(m_tree->makeDir(QString::fromLatin1(folder)));
        // The order counts: editBookmarkStoresTheAcceptedBookmark() picks these up by index as
        // Tunes, the nameless one and Work. The folder "plain" is left out on purpose to have one
        // without a bookmark.
        OB::Test::replaceBookmarks({bookmark(QStringLiteral("Tunes"), QStringLiteral("music"),
                                             QKeySequence(QStringLiteral("Ctrl+Alt+M"))),
                                    bookmark(QString(), QStringLiteral("photos")),
                                    bookmark(QStringLiteral("Work"), QStringLiteral("work"))});
    }

    void cleanupFunction() override
    {
        // The list still holds bookmarks into the removed tree; the next initFunction() replaces
        // them all.
        m_tree.reset();
    }

private slots:
    void opensInItsMode_data()
    {
        QTest::addColumn<QString>("folder");     // empty: the null path
        QTest::addColumn<bool>("allowRemove");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("keys");
        QTest::addColumn<QString>("confirm");
        QTest::addColumn<bool>("removeShown");
        QTest::addColumn<bool>("confirmEnabled");
        QTest::newRow("folder without bookmark")
            << "plain" << true << "Add bookmark" << "plain" << "" << "Add" << false << true;
        QTest::newRow("bookmarked folder")
            << "music" << true << "Edit bookmark" << "Tunes" << "Ctrl+Alt+M" << "Update" << true << true;
        // Removing takes both a bookmark and the caller's permission, so the button stays hidden
        // here although the mode is Edit.
        QTest::newRow("bookmarked folder, no removing")
            << "music" << false << "Edit bookmark" << "Tunes" << "Ctrl+Alt+M" << "Update" << false << true;
        // A bookmark with an empty name is presented as if there were none: the title and button
        // say Add, the folder name is offered, and Remove stays hidden despite allowRemove.
        QTest::newRow("bookmark without a name")
            << "photos" << true << "Add bookmark" << "photos" << "" << "Add" << false << true;
        QTest::newRow("no folder") << "" << false << "Add bookmark" << "" << "" << "Add" << false << false;
    }

    void opensInItsMode()
    {
        QFETCH(QString, folder);
        QFETCH(bool, allowRemove);
        QFETCH(QString, title);
        QFETCH(QString, name);
        QFETCH(QString, keys);
        QFETCH(QString, confirm);
        QFETCH(bool, removeShown);
        QFETCH(bool, confirmEnabled);
        const Path path = folder.isEmpty() ? Path() : dir(folder);
        BookmarkEditDialog dialog(path, allowRemove, false, nullptr);
        QCOMPARE(dialog.windowTitle(), title);
        QCOMPARE(nameEdit(dialog)->text(), name);
        // The whole name starts out selected, so that the first key typed replaces it.
        QCOMPARE(nameEdit(dialog)->selectedText(), name);
        QCOMPARE(pathEdit(dialog)->path(), path);
        QCOMPARE(shortcutEdit(dialog)->text(), keys);
        QCOMPARE(confirmButton(dialog)->text(), confirm);
        QCOMPARE(confirmButton(dialog)->isEnabled(), confirmEnabled);
        // The dialog is not shown in this test, so isVisible() would be false for every button;
        // isHidden() tells whether this one was hidden explicitly.
        QCOMPARE(!button(dialog, QStringLiteral("Remove"))->isHidden(), removeShown);
        // With the third constructor argument false the button is not even created, so the search
        // returns null.
        QVERIFY(!button(dialog, QStringLiteral("Show all...")));
    }

    void confirmFollowsTheFields_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("path");
        QTest::addColumn<bool>("enabled");
        QTest::newRow("name and folder") << "x" << "/tmp" << true;
        // The name is tested for being empty without trimming, so two spaces are enough.
        QTest::newRow("blank name") << "  " << "/tmp" << true;
        QTest::newRow("no name") << "" << "/tmp" << false;
        QTest::newRow("no path") << "x" << "" << false;
    }

    void confirmFollowsTheFields()
    {
        QFETCH(QString, name);
        QFETCH(QString, path);
        QFETCH(bool, enabled);
        BookmarkEditDialog dialog(dir(QStringLiteral("music")), false, false, nullptr);
        type(nameEdit(dialog), name);
        type(pathEdit(dialog), path);
        QCOMPARE(confirmButton(dialog)->isEnabled(), enabled);
    }

    void acceptHandsBackTheFieldsAsTyped()
    {
        BookmarkEditDialog dialog(dir(QStringLiteral("music")), false, false, nullptr);
        QSignalSpy accepted(&dialog, &QDialog::accepted);
        type(nameEdit(dialog), QStringLiteral("   "));
        type(pathEdit(dialog), m_tree->path(QStringLiteral("work")));
        shortcutEdit(dialog)->setShortcut(QKeySequence(QStringLiteral("Ctrl+Alt+W")));
        // click() does nothing on a disabled button, so the single accepted signal also shows that
        // a blank name and a typed path are enough to confirm.
        confirmButton(dialog)->click();
        QCOMPARE(accepted.count(), 1);
        QCOMPARE(dialog.bookmark().name, QStringLiteral("   "));
        QCOMPARE(dialog.bookmark().path, dir(QStringLiteral("work")));
        QCOMPARE(dialog.bookmark().shortcut, QKeySequence(QStringLiteral("Ctrl+Alt+W")));
        // The dialog itself leaves the list alone.
        QCOMPARE(OB::CoreObjects::bookmarks()->items().first().path, dir(QStringLiteral("music")));
    }

    void missingFolderKeepsTheDialogOpen()
    {
        BookmarkEditDialog dialog(dir(QStringLiteral("music")), false, false, nullptr);
        dialog.show();
        QSignalSpy accepted(&dialog, &QDialog::accepted);
        const QString missing = m_tree->path(QStringLiteral("gone"));
        type(pathEdit(dialog), missing);
        // A missing folder does not disable the button; it is noticed only when the user confirms.
        QVERIFY(confirmButton(dialog)->isEnabled());
        // The answer has to be lined up before the click, since the click is what brings up the
        // message box.
        OB::Test::ModalAnswerer answerer;
        answerer.answer(OB::Test::ModalAnswer::button(QStringLiteral("OK")));
        confirmButton(dialog)->click();
        QVERIFY2(answerer.waitUntilDone(), qPrintable(answerer.failures().join(QLatin1Char('\n'))));
        QVERIFY(answerer.seen().first().text.contains(QStringLiteral("Invalid path.")));
        QCOMPARE(accepted.count(), 0);
        QVERIFY(dialog.isVisible());
        // The dialog's own focus widget is asked, which does not depend on the dialog being the
        // active window once the box has closed.
        QCOMPARE(dialog.focusWidget(), pathEdit(dialog));
    }

    void removeTakesTheBookmarkTheDialogWasOpenedFor()
    {
        BookmarkEditDialog dialog(dir(QStringLiteral("music")), true, false, nullptr);
        dialog.show();
        QSignalSpy rejected(&dialog, &QDialog::rejected);
        // The edited path must not redirect the removal: the field now says "work", yet the
        // bookmark on "music" goes, and the nameless one and Work remain.
        type(pathEdit(dialog), m_tree->path(QStringLiteral("work")));
        button(dialog, QStringLiteral("Remove"))->click();
        // Ending as rejected keeps a caller that stores on acceptance from adding the removed
        // bookmark again.
        QCOMPARE(rejected.count(), 1);
        QCOMPARE(OB::Test::bookmarkNames(), (QStringList{QString(), QStringLiteral("Work")}));
    }

    void showAllOpensTheListEditorInstead()
    {
        QWidget owner;
        owner.show();
        // On the heap because WA_DeleteOnClose deletes it; a dialog on the stack would be
        // destroyed twice.
        auto* dialog = new BookmarkEditDialog(dir(QStringLiteral("music")), true, true, &owner);
        dialog->setAttribute(Qt::WA_DeleteOnClose);
        QSignalSpy accepted(dialog, &QDialog::accepted);
        dialog->open();
        QPointer<BookmarkEditDialog> guard(dialog);
        button(*dialog, QStringLiteral("Show all..."))->click();
        QCOMPARE(accepted.count(), 0);
        // The deletion is left to the event loop, so the guard turns null only after events have
        // been processed.
        QTRY_VERIFY(!guard);
        QWidget* editor = OB::Test::openWindowWith<OB::BookmarksPreferences>();
        QVERIFY(editor);
        // The editor belongs to the dialog's parent, since a child of the dialog would be deleted
        // along with it.
        QCOMPARE(editor->parentWidget(), &owner);
        QCOMPARE(OB::Test::bookmarkNames().size(), 3);
    }

    // What the front end stores when the dialog is accepted.
    void editBookmarkStoresTheAcceptedBookmark_data()
    {
        QTest::addColumn<QString>("folder");
        QTest::addColumn<QStringList>("before");    // names, changed while the dialog is open
        QTest::addColumn<QStringList>("after");
        const QStringList untouched{"Tunes", "", "Work"};
        QTest::newRow("new folder is appended") << "plain" << untouched << QStringList{"Tunes", "", "Work", "New"};
        QTest::newRow("bookmark is replaced in place") << "photos" << untouched << QStringList{"Tunes", "New", "Work"};
        // Work was at index 2 when the dialog opened and is at 0 by the time it is accepted. The
        // bookmark has to be looked up again, not replaced at its old index.
        QTest::newRow("bookmark moved meanwhile") << "work" << QStringList{"Work", "Tunes", ""}
                                                  << QStringList{"New", "Tunes", ""};
        // Index 2 is still valid but now holds another bookmark, a second Tunes, which must
        // survive; the edited one is appended instead.
        QTest::newRow("bookmark removed meanwhile") << "work" << QStringList{"Tunes", "", "Tunes"}
                                                    << QStringList{"Tunes", "", "Tunes", "New"};
        // The old index 2 lies past the end of a list of one, so the result is appended here too.
        QTest::newRow("list shortened meanwhile") << "work" << QStringList{"Tunes"} << QStringList{"Tunes", "New"};
    }

    void editBookmarkStoresTheAcceptedBookmark()
    {
        QFETCH(QString, folder);
        QFETCH(QStringList, before);
        QFETCH(QStringList, after);
        QWidget owner;
        owner.show();
        OB::Operations::editBookmark(dir(folder), &owner);
        auto* dialog = qobject_cast<BookmarkEditDialog*>(OB::Test::openWindowWith<BookmarkEditDialog>());
        QVERIFY(dialog);
        QVERIFY(dialog->testAttribute(Qt::WA_DeleteOnClose));
        QVERIFY(button(*dialog, QStringLiteral("Show all...")));

        // Copies taken before the list is replaced, so that the rearranged list holds the same
        // bookmarks, paths and shortcuts included, and not just the same names.
        const QHash<QString, Bookmark> known{{QStringLiteral("Tunes"), OB::CoreObjects::bookmarks()->items().at(0)},
                                             {QString(), OB::CoreObjects::bookmarks()->items().at(1)},
                                             {QStringLiteral("Work"), OB::CoreObjects::bookmarks()->items().at(2)}};
        QList<Bookmark> changed;
        for (const QString& name : before)
            changed.append(known.value(name));
        OB::Test::replaceBookmarks(changed);

        type(nameEdit(*dialog), QStringLiteral("New"));
        confirmButton(*dialog)->click();
        QCOMPARE(OB::Test::bookmarkNames(), after);
        // New occurs once in each expected list, so its index there is also its row in the stored
        // list. The path shows that the right bookmark was written, not just the right name.
        const int index = int(after.indexOf(QStringLiteral("New")));
        QCOMPARE(OB::CoreObjects::bookmarks()->items().at(index).path, dir(folder));
    }

    void looksRight_data()
    {
        OB::Test::addLookRows({OB::Test::plainLook, OB::Test::twentyPointLook, OB::Test::scaledLook});
    }

    void looksRight()
    {
        OB_TAKE_LOOK();
        BookmarkEditDialog dialog(dir(QStringLiteral("music")), true, true, nullptr);
        dialog.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
        // Delivers the layout requests still waiting in the queue, so that the picture shows the
        // final layout.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
        const QPixmap picture = dialog.grab();
        QCOMPARE(picture.devicePixelRatio(), look.scale);
        QVERIFY(OB::Test::keepGrab(picture, QStringLiteral("bookmarkeditdialog"), look));
        QCOMPARE(OB::Test::widgetsOutside(dialog), QStringList());
    }
};

OB_GUI_TEST_MAIN(TestBookmarkEditDialog)

#include "tst_bookmarkeditdialog.moc"
