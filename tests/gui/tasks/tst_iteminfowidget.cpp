/*
 * Builds item information widgets on real files, folders and links in temporary trees and compares
 * their form rows with what the disk holds. Expected sizes and counts come from the program's own
 * formatters, so the tests fix the numbers and not their display format. Folder contents are
 * counted in the background: a test reads the starting values first and then polls until the final
 * ones appear. The link tests drive the editor inside the widget and afterwards check both the row
 * and the link on disk.
 */
#include "gui/tasks/iteminfowidget.h"

#include "core/paths/dircontentutils.h"
#include "core/paths/filesystem.h"
#include "core/paths/texts.h"
#include "core/services/corepreferences.h"
#include "core/services/driveswatcher.h"
#include "core/tasks/coreobjects.h"
#include "gui/foundation/lineedit.h"
#include "gui/foundation/linepushbutton.h"

#include "guitestmain.h"
#include "iteminfotesting.h"
#include "modalanswerer.h"
#include "smallvolume.h"
#include "temptree.h"
#include "unprivileged.h"

#include <QFormLayout>
#include <QLabel>
#include <QScopeGuard>

#include <memory>
#include <sys/stat.h>

using OB::DirContentUtils;
using OB::FileSystem;
using OB::ItemInfoWidget;
using OB::Path;
using OB::PathInfo;
using OB::PathInfos;
using OB::Test::Rows;
using OB::Test::pathInfoOf;

using OB::Test::text;

namespace {

// Gives the expected text of the Content row by running the counts through DirContentUtils, so a
// change of wording there does not break the tests.
QString content(int dirs, int files)
{
    return DirContentUtils::formatDirContent(dirs, files, 0, QString());
}

// Uses lstat, so the result belongs to the link itself and not to its target. Comparing it before
// and after an edit shows whether the link was replaced by a new entry. Gives 0 when the path
// cannot be examined.
ino_t inodeOf(const QString& path)
{
    struct stat st;
    return ::lstat(QFile::encodeName(path).constData(), &st) == 0 ? st.st_ino : 0;
}

// Finds the button by its caption, since a widget may hold several buttons of this class. Gives
// null when none carries the Edit text.
OB::LinePushButton* editButton(const QWidget& widget)
{
    for (auto* button : widget.findChildren<OB::LinePushButton*>()) {
        if (button->text() == text(OB::Texts::Id::Edit))
            return button;
    }
    return nullptr;
}

// Opens the editor, types the target and presses Return.
void editTarget(ItemInfoWidget& widget, const QString& target)
{
    OB::LinePushButton* button = editButton(widget);
    // A failing QVERIFY returns from this helper only. The calling test goes on and then fails at
    // its own comparisons.
    QVERIFY(button);
    button->click();
    auto* edit = widget.findChild<OB::LineEdit*>();
    // Asks isHidden and not isVisible: the tests never show the widget, and a child of a window
    // that is not shown is not visible even when the editor is open.
    QVERIFY(edit && !edit->isHidden());
    edit->setText(target);
    QTest::keyClick(edit, Qt::Key_Return);
}

}

namespace {

// A folder holding one that cannot be listed: its content is not available.
// 0 when that holds, else 1.
int checkUnreadableFolder(const QString& folder)
{
    const ItemInfoWidget widget(pathInfoOf(folder, true), true, false, true, nullptr);
    // Polls the form while events are processed, because the value is replaced only after the
    // background count has met the folder it cannot list. The lambda reads the rows anew on each
    // round.
    return QTest::qWaitFor([&widget] {
        return OB::Test::valueOf(OB::Test::formRows(&widget), text(OB::Texts::Id::Content))
               == text(OB::Texts::Id::NotAvailable);
    }, OB::Test::waitTimeoutMs) ? 0 : 1;
}

// The body that runUnprivileged starts by its name, with the folder path as the first argument. It
// needs a GUI session of its own. Its result is compared with 0 by the test, so both 10 for a
// missing session and 1 for a wrong row make the test fail.
OB_UNPRIVILEGED_PIECE(unreadableFolder, arguments)
{
    OB::Test::GuiSession session;
    if (!session.isValid())
        return 10;
    return checkUnreadableFolder(arguments.value(0));
}

}

// Qt Test runs the private slots one by one in the order of their declaration. The slots that need
// files make their own tree, so they do not depend on what an earlier slot left on disk.
class TestItemInfoWidget : public OB::Test::GuiTest
{
    Q_OBJECT

private slots:
    void emptyForms();
    void singleFileHasNoContentRows();
    void folderContentGrows();
    void unreadableFolderShowsNotAvailable();
    void manyItemsGrowTotalSize();
    void filesOnlyStartNoCount();
    void driveRootShowsDriveAndContent();
    void namesStayPlainText();
    void linkEditStoresTarget();
    void linkEditUnchangedKeepsLink();
    void linkEditWithModifierIsNoCommit();
    void linkEditFailureKeepsLink();
    void updatePermissionsShowsDisk();
    void destroyedWhileCounting();
};

// A null item and an empty list must both give a widget without a form layout, rather than a form
// with empty rows.
void TestItemInfoWidget::emptyForms()
{
    const ItemInfoWidget nullItem(PathInfo(), true, true, true, nullptr);
    QVERIFY(!nullItem.findChild<QFormLayout*>());
    const ItemInfoWidget noItems(PathInfos(), nullptr);
    QVERIFY(!noItems.findChild<QFormLayout*>());
}

void TestItemInfoWidget::singleFileHasNoContentRows()
{
    OB::Test::TempTree tree;
    QVERIFY(tree.makeFile(QStringLiteral("a.txt"), "hello"));
    const ItemInfoWidget widget(pathInfoOf(tree.path(QStringLiteral("a.txt")), false), true, true, true, nullptr);
    // Checked straight after construction: a single file has no content to count, so no count may
    // have been started.
    QVERIFY(!widget.isCounting());
    const QStringList labels = OB::Test::labelsOf(OB::Test::formRows(&widget));
    // Only the first five labels are compared in order. The rows after them are left open, apart
    // from the two content labels that must not occur.
    QCOMPARE(labels.mid(0, 5), (QStringList{text(OB::Texts::Id::Name), text(OB::Texts::Id::Location),
                                            text(OB::Texts::Id::Type), text(OB::Texts::Id::Size),
                                            text(OB::Texts::Id::Modified)}));
    QVERIFY(!labels.contains(text(OB::Texts::Id::Content)));
    QVERIFY(!labels.contains(text(OB::Texts::Id::TotalSize)));
    // The file holds "hello", hence 5 bytes.
    QCOMPARE(OB::Test::valueOf(OB::Test::formRows(&widget), text(OB::Texts::Id::Size)),
             OB::CorePreferences::formatSizeFull(5));
}

void TestItemInfoWidget::folderContentGrows()
{
    OB::Test::TempTree tree;
    QVERIFY(tree.makeFile(QStringLiteral("folder/one"), "1"));
    QVERIFY(tree.makeFile(QStringLiteral("folder/two"), "22"));
    QVERIFY(tree.makeFile(QStringLiteral("folder/sub/three"), "333"));
    // Read before the widget is built, because the folder's own size is part of the sum expected
    // below.
    const PathInfo folder = pathInfoOf(tree.path(QStringLiteral("folder")), true);
    ItemInfoWidget widget(folder, true, true, true, nullptr);

    Rows rows = OB::Test::formRows(&widget);
    const QStringList labels = OB::Test::labelsOf(rows);
    QCOMPARE(labels, (QStringList{text(OB::Texts::Id::Name), text(OB::Texts::Id::Location), text(OB::Texts::Id::Type),
                                  text(OB::Texts::Id::Modified), text(OB::Texts::Id::Content),
                                  text(OB::Texts::Id::ContentSize), text(OB::Texts::Id::ContentModified),
                                  text(OB::Texts::Id::Permissions), text(OB::Texts::Id::Owner),
                                  text(OB::Texts::Id::Group)}));
    // Before any report: the folder itself.
    QCOMPARE(OB::Test::valueOf(rows, text(OB::Texts::Id::Content)), content(1, 0));
    // The count must already be reported as running here, before the test has waited for any of
    // its results.
    QVERIFY(widget.isCounting());

    // The folder counts itself: "folder" and "sub" make 2 folders, and "one", "two" and "three"
    // make 3 files.
    QTRY_COMPARE(OB::Test::valueOf(OB::Test::formRows(&widget), text(OB::Texts::Id::Content)), content(2, 3));
    // The files hold 1 + 2 + 3 = 6 bytes, and the sizes of the two folder entries are added to
    // that. There is no waiting here, so the size row has to be up to date as soon as the Content
    // row is.
    QCOMPARE(OB::Test::valueOf(OB::Test::formRows(&widget), text(OB::Texts::Id::ContentSize)),
             OB::CorePreferences::formatSizeFull(folder.size + 6 + pathInfoOf(tree.path(QStringLiteral("folder/sub")), true).size));
    // Waits again, since the last row update may arrive before the count is reported as finished.
    QTRY_VERIFY(!widget.isCounting());
}

void TestItemInfoWidget::unreadableFolderShowsNotAvailable()
{
    OB::Test::TempTree tree;
    QVERIFY(tree.makeFile(QStringLiteral("folder/locked/x"), "x"));
    QVERIFY(tree.setMode(QStringLiteral("folder/locked"), 0));
    // Declared after the tree, so it runs before the tree is destroyed. With mode 0 still set, an
    // ordinary user could not list the folder to remove the file in it.
    const auto unlock = qScopeGuard([&tree] { tree.setMode(QStringLiteral("folder/locked"), 0755); });
    const QString folder = tree.path(QStringLiteral("folder"));
    // Root lists any folder: then the widget counts as an ordinary user.
    if (OB::Test::isRoot())
        QCOMPARE(OB::Test::runUnprivileged("unreadableFolder", {folder}), 0);
    else
        QCOMPARE(checkUnreadableFolder(folder), 0);
}

void TestItemInfoWidget::manyItemsGrowTotalSize()
{
    OB::Test::TempTree tree;
    QVERIFY(tree.makeFile(QStringLiteral("a.txt"), "hello"));
    QVERIFY(tree.makeFile(QStringLiteral("folder/inner"), "1234567"));
    const PathInfo file = pathInfoOf(tree.path(QStringLiteral("a.txt")), false);
    const PathInfo folder = pathInfoOf(tree.path(QStringLiteral("folder")), true);
    const ItemInfoWidget widget(PathInfos{file, folder}, nullptr);

    const Rows rows = OB::Test::formRows(&widget);
    const QStringList labels = OB::Test::labelsOf(rows);
    QCOMPARE(labels.mid(0, 3), (QStringList{QStringLiteral("Items"), text(OB::Texts::Id::TotalSize),
                                            text(OB::Texts::Id::LastModified)}));
    QVERIFY(!labels.contains(text(OB::Texts::Id::Content)));
    // The start value is the 5 bytes of "hello" plus the size of the folder entry itself, without
    // anything inside the folder.
    QCOMPARE(OB::Test::valueOf(rows, text(OB::Texts::Id::TotalSize)),
             OB::CorePreferences::formatSizeFull(5 + folder.size));
    // The count adds only the 7 bytes of "inner". The folder entry was part of the start value and
    // must not be added a second time.
    QTRY_COMPARE(OB::Test::valueOf(OB::Test::formRows(&widget), text(OB::Texts::Id::TotalSize)),
                 OB::CorePreferences::formatSizeFull(5 + folder.size + 7));
}

void TestItemInfoWidget::filesOnlyStartNoCount()
{
    OB::Test::TempTree tree;
    QVERIFY(tree.makeFile(QStringLiteral("a"), "1"));
    QVERIFY(tree.makeFile(QStringLiteral("b"), "22"));
    const ItemInfoWidget widget(
        PathInfos{pathInfoOf(tree.path(QStringLiteral("a")), false), pathInfoOf(tree.path(QStringLiteral("b")), false)},
        nullptr);
    // With no folder in the list there is nothing to count, so the total of 1 + 2 = 3 bytes has to
    // be there at once, without polling.
    QVERIFY(!widget.isCounting());
    QCOMPARE(OB::Test::valueOf(OB::Test::formRows(&widget), text(OB::Texts::Id::TotalSize)),
             OB::CorePreferences::formatSizeFull(3));
}

void TestItemInfoWidget::driveRootShowsDriveAndContent()
{
    OB::Test::TempTree tree;
    QVERIFY(tree.makeFile(QStringLiteral("drive/a"), "1"));
    QVERIFY(tree.makeFile(QStringLiteral("drive/sub/b"), "22"));
    OB::DriveInfo drive;
    // An ordinary temporary folder plays the drive. The widget can show it as one only if its path
    // matches an entry in the list of drives given to the watcher.
    drive.path = Path::fromString(tree.path(QStringLiteral("drive")), true);
    drive.name = QStringLiteral("Stick");
    drive.fileSystemType = QStringLiteral("vfat");
    drive.valid = drive.ready = true;
    drive.bytesTotal = 1000;
    drive.bytesAvailable = 500;
    drive.driveType = FileSystem::RemovableDrive;
    // The watcher is shared by the whole program, so it is made inactive before it gets the
    // prepared list by hand. Both calls must come before the widget is built, as the drive rows
    // are compared without waiting.
    OB::CoreObjects::drivesWatcher()->setActive(false);
    OB::CoreObjects::drivesWatcher()->onDrivesRetrieved({drive});

    const ItemInfoWidget widget(FileSystem::getPathInfo(drive.path), false, false, true, nullptr);
    const QStringList labels = OB::Test::labelsOf(OB::Test::formRows(&widget));
    QCOMPARE(labels, (QStringList{text(OB::Texts::Id::Drive), text(OB::Texts::Id::Path), text(OB::Texts::Id::Type),
                                  QStringLiteral("Total space"), QStringLiteral("Free space"),
                                  QStringLiteral("File system"), text(OB::Texts::Id::Content),
                                  text(OB::Texts::Id::ContentSize), text(OB::Texts::Id::ContentModified)}));
    // The drive root counts itself as a folder: "drive" and "sub" are 2 folders, "a" and "b" are 2
    // files.
    QTRY_COMPARE(OB::Test::valueOf(OB::Test::formRows(&widget), text(OB::Texts::Id::Content)), content(2, 2));
}

void TestItemInfoWidget::namesStayPlainText()
{
    OB::Test::TempTree tree;
    // The folder and the name read "<b>x</b>" together.
    QVERIFY(tree.makeDir(QStringLiteral("<b>x<")));
    // The slash in this path is a separator: the link is called "b>" and lies in the folder
    // "<b>x<", which therefore has to be made first. Its target need not exist.
    QVERIFY(tree.makeSymlink(QStringLiteral("<b>x</b>"), QStringLiteral("<i>target</i>")));
    const ItemInfoWidget widget(pathInfoOf(tree.path(QStringLiteral("<b>x</b>")), false), false, true, true, nullptr);
    const Rows rows = OB::Test::formRows(&widget);
    QCOMPARE(OB::Test::valueOf(rows, text(OB::Texts::Id::Name)), QStringLiteral("b>"));
    QVERIFY(OB::Test::valueOf(rows, text(OB::Texts::Id::Location)).endsWith(QStringLiteral("/<b>x</")));
    QCOMPARE(OB::Test::valueOf(rows, text(OB::Texts::Id::LinkTarget)), QStringLiteral("<i>target</i>"));
    // By default a QLabel guesses from the text whether it is rich text, and a name with tags
    // would then be rendered as markup. So any label whose text contains "<" must be set to plain
    // text explicitly.
    for (const QLabel* label : widget.findChildren<QLabel*>()) {
        if (label->text().contains(QLatin1Char('<')))
            QCOMPARE(label->textFormat(), Qt::PlainText);
    }
}

void TestItemInfoWidget::linkEditStoresTarget()
{
    OB::Test::TempTree tree;
    QVERIFY(tree.makeFile(QStringLiteral("old"), "o"));
    QVERIFY(tree.makeFile(QStringLiteral("new"), "n"));
    QVERIFY(tree.makeSymlink(QStringLiteral("link"), QStringLiteral("old")));
    // The names are compared again after the edit, to show that replacing the link leaves no
    // additional entry in the folder.
    const QStringList before = OB::Test::TempTree::entryNames(tree.root());
    ItemInfoWidget widget(pathInfoOf(tree.path(QStringLiteral("link")), false), false, true, true, nullptr);
    // The blanks around the name are part of the test: they must be trimmed before the target is
    // stored.
    editTarget(widget, QStringLiteral("  new  "));
    // QFile::symLinkTarget gives an absolute path even for a relative link, so "new" is expected
    // below the tree root here, while the row shows the target as it was typed.
    QCOMPARE(QFile::symLinkTarget(tree.path(QStringLiteral("link"))), tree.path(QStringLiteral("new")));
    QCOMPARE(OB::Test::valueOf(OB::Test::formRows(&widget), text(OB::Texts::Id::LinkTarget)), QStringLiteral("new"));
    QVERIFY(widget.findChild<OB::LineEdit*>()->isHidden());
    QCOMPARE(OB::Test::TempTree::entryNames(tree.root()), before);
    // With the editor closed there is nothing left to save, and that counts as success.
    QVERIFY(widget.saveLinkEdit());
}

void TestItemInfoWidget::linkEditUnchangedKeepsLink()
{
    OB::Test::TempTree tree;
    QVERIFY(tree.makeSymlink(QStringLiteral("link"), QStringLiteral("old")));
    // Taken before the edit. Confirming the target that is already set must leave the link alone,
    // so the same inode is expected afterwards.
    const ino_t inode = inodeOf(tree.path(QStringLiteral("link")));
    ItemInfoWidget widget(pathInfoOf(tree.path(QStringLiteral("link")), false), false, true, true, nullptr);
    editTarget(widget, QStringLiteral("old"));
    QCOMPARE(inodeOf(tree.path(QStringLiteral("link"))), inode);
    QVERIFY(widget.findChild<OB::LineEdit*>()->isHidden());
}

void TestItemInfoWidget::linkEditWithModifierIsNoCommit()
{
    OB::Test::TempTree tree;
    QVERIFY(tree.makeSymlink(QStringLiteral("link"), QStringLiteral("old")));
    ItemInfoWidget widget(pathInfoOf(tree.path(QStringLiteral("link")), false), false, true, true, nullptr);
    editButton(widget)->click();
    auto* edit = widget.findChild<OB::LineEdit*>();
    edit->setText(QStringLiteral("other"));
    // Return with Shift held must not store the target: the editor stays open and the link still
    // points to "old".
    QTest::keyClick(edit, Qt::Key_Return, Qt::ShiftModifier);
    QVERIFY(!edit->isHidden());
    QCOMPARE(QFile::symLinkTarget(tree.path(QStringLiteral("link"))), tree.path(QStringLiteral("old")));
    // Escape drops the typed "other" and closes the editor. The following saveLinkEdit must then
    // succeed without writing it.
    QTest::keyClick(edit, Qt::Key_Escape);
    QVERIFY(edit->isHidden());
    QVERIFY(widget.saveLinkEdit());
    QCOMPARE(QFile::symLinkTarget(tree.path(QStringLiteral("link"))), tree.path(QStringLiteral("old")));
}

void TestItemInfoWidget::linkEditFailureKeepsLink()
{
    OB::Test::SmallVolume volume;
    if (!volume.isMounted())
        OB_SKIP_WITHOUT_MOUNT(volume.reason());
    // The link has to be made while the volume is still writable. The remount afterwards makes any
    // change to it fail, even for root.
    QVERIFY(QFile::link(QStringLiteral("old"), volume.path(QStringLiteral("link"))));
    const ino_t inode = inodeOf(volume.path(QStringLiteral("link")));
    QVERIFY(volume.remountReadOnly());

    ItemInfoWidget widget(pathInfoOf(volume.path(QStringLiteral("link")), false), false, true, true, nullptr);
    OB::Test::ModalAnswerer answerer;
    // The answer is queued before the save, because the message box blocks inside saveLinkEdit
    // until it is closed.
    answerer.answer(OB::Test::ModalAnswer::button(QDialogButtonBox::Ok));
    editButton(widget)->click();
    widget.findChild<OB::LineEdit*>()->setText(QStringLiteral("new"));
    // Calls the save directly instead of pressing Return, so that its result can be checked: a
    // failed write must be reported as false.
    QVERIFY(!widget.saveLinkEdit());
    QVERIFY(answerer.waitUntilDone());
    QCOMPARE(answerer.seen().value(0).text, QStringLiteral("Updating link target failed."));
    QCOMPARE(QFile::symLinkTarget(volume.path(QStringLiteral("link"))), volume.path(QStringLiteral("old")));
    // The same inode and a single directory entry show that the old link was neither removed and
    // made again nor left beside a half-finished new one.
    QCOMPARE(inodeOf(volume.path(QStringLiteral("link"))), inode);
    QCOMPARE(OB::Test::TempTree::entryNames(volume.root()), QStringList{QStringLiteral("link")});
    QCOMPARE(OB::Test::valueOf(OB::Test::formRows(&widget), text(OB::Texts::Id::LinkTarget)), QStringLiteral("old"));
}

void TestItemInfoWidget::updatePermissionsShowsDisk()
{
    OB::Test::TempTree tree;
    QVERIFY(tree.makeFile(QStringLiteral("a"), "1", 0644));
    const PathInfo info = pathInfoOf(tree.path(QStringLiteral("a")), false);
    ItemInfoWidget widget(info, false, false, true, nullptr);
    // Changes the mode behind the widget's back. The widget still holds the information read at
    // 0644, so updatePermissions has to read the disk again to show 0600.
    QVERIFY(tree.setMode(QStringLiteral("a"), 0600));
    widget.updatePermissions();
    QCOMPARE(OB::Test::valueOf(OB::Test::formRows(&widget), text(OB::Texts::Id::Permissions)),
             OB::CorePreferences::formatAttributesLong(pathInfoOf(tree.path(QStringLiteral("a")), false)));
    // Makes sure that the two modes give different texts. Otherwise the comparison above would
    // also pass with a row that was never updated.
    QVERIFY(OB::CorePreferences::formatAttributesLong(info) != OB::CorePreferences::formatAttributesLong(
                pathInfoOf(tree.path(QStringLiteral("a")), false)));
}

void TestItemInfoWidget::destroyedWhileCounting()
{
    OB::Test::TempTree tree;
    // Builds 200 chains of nested folders, 20 levels asked for in each, so that the count is still
    // busy when the widget goes away.
    for (int i = 0; i < 200; ++i)
        QVERIFY(tree.makeDeepDirs(QStringLiteral("folder/%1").arg(i), 20));
    auto widget = std::make_unique<ItemInfoWidget>(pathInfoOf(tree.path(QStringLiteral("folder")), true), true, false,
                                                   true, nullptr);
    QVERIFY(widget->isCounting());
    // Destroys the widget in the middle of the count. There is no value to compare: the test
    // passes if this neither crashes nor hangs.
    widget.reset();
}

// The moc output is included below because the class with Q_OBJECT is defined in this source file
// and not in a header.
OB_GUI_TEST_MAIN(TestItemInfoWidget)
#include "tst_iteminfowidget.moc"
