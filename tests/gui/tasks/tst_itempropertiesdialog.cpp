/*
 * Opens the properties dialog on temporary files and works its controls, found by object name, as
 * a user would. The permission tests compare the editors with the modes on disk, change one
 * control and read the modes back. The checksum tests follow the state of each algorithm from idle
 * through calculating to done or failed, together with the verification text that depends on it.
 * The remaining tests cover the number of tabs, the remembered tab and the window that Operations
 * opens.
 */
#include "gui/tasks/itempropertiesdialog.h"

#include "core/paths/checksumthread.h"
#include "core/paths/filesystem.h"
#include "core/tasks/coreobjects.h"
#include "gui/foundation/checkbox.h"
#include "gui/foundation/elidedlabel.h"
#include "gui/foundation/linecombobox.h"
#include "gui/foundation/lineedit.h"
#include "gui/foundation/linelabel.h"
#include "gui/foundation/linepushbutton.h"
#include "gui/foundation/pushbutton.h"
#include "gui/operations/operations.h"

#include "guitestmain.h"
#include "modalanswerer.h"
#include "smallvolume.h"
#include "temptree.h"

#include <QSettings>
#include <QStackedWidget>
#include <QTabWidget>

#include <memory>
#include <sys/stat.h>

using OB::FileSystem;
using OB::ItemPropertiesDialog;
using OB::Path;
using OB::PathInfo;
using OB::PathInfos;
using State = OB::ItemPropertiesDialog::ChecksumState;

namespace {

// Reads the item from disk at the time of the call, so modes must be set before it is used.
// Whether the path counts as a folder is taken from the disk as well.
PathInfo diskInfoOf(const QString& path)
{
    return FileSystem::getPathInfo(Path::fromString(path, QFileInfo(path).isDir()));
}

// Keeps the set-user-id, set-group-id and sticky bits along with the nine permission bits, because
// the tests check that these survive a change. Gives -1 on failure, which no real mode can equal.
int modeOf(const QString& path)
{
    struct stat st;
    return ::stat(QFile::encodeName(path).constData(), &st) == 0 ? int(st.st_mode & 07777) : -1;
}

// Gives null when no child has this type and name. The callers use the result without a check, so
// a renamed control shows up as a crash and not as a failed comparison.
template <class T>
T* child(const QWidget& dialog, const QString& name)
{
    return dialog.findChild<T*>(name);
}

// Lists the texts in the order owner, group, others, the order in which the expected values are
// written.
QStringList comboTexts(const QWidget& dialog)
{
    QStringList texts;
    for (int who = 0; who < 3; ++who)
        texts.append(child<OB::LineComboBox>(dialog, QStringLiteral("accessCombo%1").arg(who))->currentText());
    return texts;
}

// Page 0 holds the simplified editors and page 1 the advanced ones.
int page(const QWidget& dialog)
{
    return child<QStackedWidget>(dialog, QStringLiteral("permissionsStack"))->currentIndex();
}

QString verifyResult(const QWidget& dialog)
{
    return child<OB::LineLabel>(dialog, QStringLiteral("verifyResultLabel"))->text();
}

// Setting the text takes effect like typing: a digest entered here may start a calculation
// straight away.
void setVerifyText(const QWidget& dialog, const QString& text)
{
    child<OB::LineEdit>(dialog, QStringLiteral("verifyEdit"))->setText(text);
}

// The digests of a file that holds just the three bytes "abc". Their lengths of 32, 40 and 64
// characters differ, which lets the dialog tell from a pasted digest which algorithm is meant.
const QString abcMd5 = QStringLiteral("900150983cd24fb0d6963f7d28e17f72");
const QString abcSha1 = QStringLiteral("a9993e364706816aba3e25717850c26c9cd0d89d");
const QString abcSha256 = QStringLiteral("ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");

}

// A slot whose name ends in _data supplies the rows for the slot of the same name without it,
// which then runs once per row.
class TestItemPropertiesDialog : public OB::Test::GuiTest
{
    Q_OBJECT

private slots:
    void permissionEditors_data();
    void permissionEditors();
    void changesKeepOtherBits_data();
    void changesKeepOtherBits();
    void firstFailureStops();
    void checksumVectors();
    void pastedDigestBeforeCalculation();
    void verificationResults_data();
    void verificationResults();
    void unreadableFileIsNotRestarted();
    void closingDuringCalculation();
    void checksumsOnlyForOneFile();
    void rememberedTab();
    void showPropertiesOpensToolWindow();
};

void TestItemPropertiesDialog::permissionEditors_data()
{
    // One file is made for each mode in the list, so a list of two describes a dialog opened on
    // two files.
    QTest::addColumn<QList<int>>("modes");
    QTest::addColumn<QStringList>("combos");
    QTest::addColumn<Qt::CheckState>("executable");
    QTest::addColumn<int>("page");
    QTest::addColumn<bool>("simplifiedEnabled");

    const QString none = QStringLiteral("None");
    const QString view = QStringLiteral("View only");
    const QString modify = QStringLiteral("View and modify");
    const QString varying = QStringLiteral("Varying (no change)");
    QTest::newRow("rw-r--r-- twice") << QList<int>{0644, 0644} << QStringList{modify, view, view} << Qt::Unchecked
                                     << 0 << true;
    // Group may read in 0644 and also write in 0664, so its combo has no common value. The
    // simplified page cannot show that, hence page 1 and a disabled button to go back.
    QTest::newRow("group write differs") << QList<int>{0644, 0664} << QStringList{modify, varying, view}
                                         << Qt::Unchecked << 1 << false;
    QTest::newRow("all executable") << QList<int>{0755} << QStringList{modify, view, view} << Qt::Checked << 0
                                    << true;
    QTest::newRow("private") << QList<int>{0600} << QStringList{modify, none, none} << Qt::Unchecked << 0 << true;
    // In 0602 others may write but not read. The combo shows "None", which would hide the write
    // bit, so the advanced page is required although there is only one file.
    QTest::newRow("write without read") << QList<int>{0602} << QStringList{modify, none, none} << Qt::Unchecked << 1
                                        << false;
    // In 0750 owner and group may execute and others may not. One check box stands for all three,
    // so it is partially checked, and only the advanced page can show the real state.
    QTest::newRow("execute for owner and group") << QList<int>{0750} << QStringList{modify, view, none}
                                                 << Qt::PartiallyChecked << 1 << false;
    // Here the box is partially checked as well, but each file is consistent in itself: 0755
    // executes for everybody and 0644 for nobody. That still fits the simplified page.
    QTest::newRow("execute varies the same way") << QList<int>{0755, 0644} << QStringList{modify, view, view}
                                                 << Qt::PartiallyChecked << 0 << true;
}

void TestItemPropertiesDialog::permissionEditors()
{
    QFETCH(QList<int>, modes);
    QFETCH(QStringList, combos);
    QFETCH(Qt::CheckState, executable);
    QFETCH(int, page);
    QFETCH(bool, simplifiedEnabled);

    OB::Test::TempTree tree;
    PathInfos infos;
    for (int i = 0; i < modes.size(); ++i) {
        QVERIFY(tree.makeFile(QString::number(i), "x", modes[i]));
        // Sets the mode again after creation, so that the file has exactly these bits, and does so
        // before the item is read for the dialog.
        QVERIFY(tree.setMode(QString::number(i), modes[i]));
        infos.append(diskInfoOf(tree.path(QString::number(i))));
    }
    const ItemPropertiesDialog dialog(infos, nullptr);
    QCOMPARE(comboTexts(dialog), combos);
    QCOMPARE(child<OB::CheckBox>(dialog, QStringLiteral("executableBox"))->checkState(), executable);
    // The global qualifier is needed because the fetched column "page" hides the helper function
    // of the same name.
    QCOMPARE(::page(dialog), page);
    QCOMPARE(child<OB::PushButton>(dialog, QStringLiteral("simplifiedButton"))->isEnabled(), simplifiedEnabled);
}

void TestItemPropertiesDialog::changesKeepOtherBits_data()
{
    // The file starts at 02755 in every row, while the folder starts at dirStart. The last two
    // columns are the full modes expected afterwards, with the special bits.
    QTest::addColumn<QString>("change");
    QTest::addColumn<int>("dirStart");
    QTest::addColumn<int>("fileMode");
    QTest::addColumn<int>("dirMode");

    // Only the owner's write bit goes: 02755 becomes 02555 and 01755 becomes 01555. Execute,
    // set-group-id and sticky stay.
    QTest::newRow("owner view only") << "owner view only" << 01755 << 02555 << 01555;
    // Taking away the access of others removes read but keeps execute, so their digit goes from 5
    // to 1 and not to 0.
    QTest::newRow("others none") << "others none" << 01755 << 02751 << 01751;
    // The single box clears execute for owner, group and others together, on the folder as well as
    // on the file: 755 becomes 644 in both.
    QTest::newRow("executable off") << "executable off" << 01755 << 02644 << 01644;
    // The folder has group write already and keeps 01777, while the file gains it and goes from
    // 02755 to 02775.
    QTest::newRow("advanced group write") << "advanced group write" << 01777 << 02775 << 01777;
    // Only read is taken from others: 5 becomes 1 on the file and 7 becomes 3 on the folder, whose
    // write bit for others must survive.
    QTest::newRow("advanced others read off") << "advanced others read off" << 01777 << 02751 << 01773;
}

void TestItemPropertiesDialog::changesKeepOtherBits()
{
    QFETCH(QString, change);
    QFETCH(int, dirStart);
    QFETCH(int, fileMode);
    QFETCH(int, dirMode);

    OB::Test::TempTree tree;
    QVERIFY(tree.makeFile(QStringLiteral("file"), "x"));
    QVERIFY(tree.makeDir(QStringLiteral("dir")));
    QVERIFY(tree.setMode(QStringLiteral("file"), 02755));
    QVERIFY(tree.setMode(QStringLiteral("dir"), dirStart));
    // The system may drop the set-group-id bit without reporting an error, so the mode is read
    // back. Without that bit the expected values could not be reached.
    if (modeOf(tree.path(QStringLiteral("file"))) != 02755)
        QSKIP("the system does not keep set-group-id here");

    // Any warning would be answered by the answerer and reported as a failure.
    OB::Test::ModalAnswerer answerer;
    ItemPropertiesDialog dialog({diskInfoOf(tree.path(QStringLiteral("file"))), diskInfoOf(tree.path(QStringLiteral("dir")))},
                                nullptr);
    QCOMPARE(page(dialog), change.startsWith(QLatin1String("advanced")) ? 1 : 0);
    if (change == QLatin1String("owner view only")) {
        // Index 1 is "View only" and index 0, used for others below, is "None". The change is
        // written to disk at once, without a button to confirm it.
        child<OB::LineComboBox>(dialog, QStringLiteral("accessCombo0"))->setCurrentIndex(1);
    } else if (change == QLatin1String("others none")) {
        child<OB::LineComboBox>(dialog, QStringLiteral("accessCombo2"))->setCurrentIndex(0);
    } else if (change == QLatin1String("executable off")) {
        // Both items start with execute for everybody, so the box is checked and one click turns
        // it off.
        child<OB::CheckBox>(dialog, QStringLiteral("executableBox"))->click();
    } else {
        // The file and folder differ in group and others write: the advanced page.
        QCOMPARE(page(dialog), 1);
        QVERIFY(change.startsWith(QLatin1String("advanced")));
        // The first digit in the name is the class, with 1 for group and 2 for others. The second
        // is the right, with 0 for read and 1 for write.
        child<OB::CheckBox>(dialog, change == QLatin1String("advanced group write") ? QStringLiteral("permissionBox11")
                                                                                     : QStringLiteral("permissionBox20"))
            ->click();
    }
    // Compared as octal text, so that a failure prints modes that can be read directly.
    QCOMPARE(QString::number(modeOf(tree.path(QStringLiteral("file"))), 8), QString::number(fileMode, 8));
    QCOMPARE(QString::number(modeOf(tree.path(QStringLiteral("dir"))), 8), QString::number(dirMode, 8));
    QVERIFY2(answerer.seen().isEmpty(), qPrintable(answerer.failures().join(QLatin1Char('\n'))));
}

void TestItemPropertiesDialog::firstFailureStops()
{
    OB::Test::TempTree tree;
    QVERIFY(tree.makeFile(QStringLiteral("first"), "1", 0644));
    QVERIFY(tree.makeFile(QStringLiteral("last"), "3", 0644));
    OB::Test::SmallVolume volume;
    if (!volume.isMounted())
        OB_SKIP_WITHOUT_MOUNT(volume.reason());
    // The temporary QFile closes at the end of the statement, leaving an empty file. File and mode
    // have to be in place before the volume is made read-only.
    QVERIFY(QFile(volume.path(QStringLiteral("middle"))).open(QIODevice::WriteOnly));
    QVERIFY(::chmod(QFile::encodeName(volume.path(QStringLiteral("middle"))).constData(), 0644) == 0);
    // Not even root changes what is on a read-only volume.
    QVERIFY(volume.remountReadOnly());

    // The order of the items matters: the one that cannot be changed stands between two that can,
    // which shows what happens before and after a failure.
    ItemPropertiesDialog dialog({diskInfoOf(tree.path(QStringLiteral("first"))), diskInfoOf(volume.path(QStringLiteral("middle"))),
                                 diskInfoOf(tree.path(QStringLiteral("last")))},
                                nullptr);
    OB::Test::ModalAnswerer answerer;
    // Queued before the combo is changed, because the message box appears and blocks inside that
    // call.
    answerer.answer(OB::Test::ModalAnswer::button(QDialogButtonBox::Ok));
    child<OB::LineComboBox>(dialog, QStringLiteral("accessCombo0"))->setCurrentIndex(1);
    QVERIFY(answerer.waitUntilDone());
    QCOMPARE(answerer.seen().size(), 1);
    QCOMPARE(answerer.seen().first().text, QStringLiteral("Updating permissions failed."));
    // The first file was changed from 0644 to 0444 before the failure and is not put back. The
    // last one still has 0644, so the run ended at the middle item, with a single message.
    QCOMPARE(modeOf(tree.path(QStringLiteral("first"))), 0444);
    QCOMPARE(modeOf(volume.path(QStringLiteral("middle"))), 0644);
    QCOMPARE(modeOf(tree.path(QStringLiteral("last"))), 0644);
    // The editors show the disk again: the items differ in owner write now.
    QCOMPARE(comboTexts(dialog).first(), QStringLiteral("Varying (no change)"));
}

void TestItemPropertiesDialog::checksumVectors()
{
    OB::Test::TempTree tree;
    QVERIFY(tree.makeFile(QStringLiteral("abc"), "abc"));
    ItemPropertiesDialog dialog({diskInfoOf(tree.path(QStringLiteral("abc")))}, nullptr);
    // Starts all three calculations without waiting in between, so none may disturb the result of
    // another.
    for (int algorithm = 0; algorithm < 3; ++algorithm)
        child<OB::LinePushButton>(dialog, QStringLiteral("calculateButton%1").arg(algorithm))->click();
    for (int algorithm = 0; algorithm < 3; ++algorithm)
        QTRY_COMPARE(dialog.checksumState(algorithm), State::Done);
    QCOMPARE(dialog.checksum(0), abcMd5);
    QCOMPARE(dialog.checksum(1), abcSha1);
    QCOMPARE(dialog.checksum(2), abcSha256);
    QCOMPARE(child<OB::ElidedLabel>(dialog, QStringLiteral("checksumLabel2"))->text(), abcSha256);
    // When a calculation is done, the button to copy takes the place of the button to calculate.
    QVERIFY(!child<OB::LinePushButton>(dialog, QStringLiteral("copyButton2"))->isHidden());
    QVERIFY(child<OB::LinePushButton>(dialog, QStringLiteral("calculateButton2"))->isHidden());
}

void TestItemPropertiesDialog::pastedDigestBeforeCalculation()
{
    OB::Test::TempTree tree;
    QVERIFY(tree.makeFile(QStringLiteral("abc"), "abc"));
    ItemPropertiesDialog dialog({diskInfoOf(tree.path(QStringLiteral("abc")))}, nullptr);
    // The 40 characters select SHA1, index 1, and start its calculation without a click. Upper
    // case must be accepted, although the calculated digest is lower case.
    setVerifyText(dialog, abcSha1.toUpper());
    QCOMPARE(dialog.checksumState(1), State::Calculating);
    // Typed again while it runs: still the one calculation, never the dots.
    setVerifyText(dialog, QString());
    setVerifyText(dialog, abcSha1.toUpper());
    // Clearing and entering the digest again must not start a second thread while the first one is
    // running.
    QCOMPARE(dialog.findChildren<OB::ChecksumThread*>().size(), 1);
    QTRY_COMPARE(verifyResult(dialog), QStringLiteral("SHA1 verification successful"));
    // A pasted digest calculates only its own algorithm. The other two stay idle.
    QCOMPARE(dialog.checksumState(0), State::Idle);
    QCOMPARE(dialog.checksumState(2), State::Idle);
}

void TestItemPropertiesDialog::verificationResults_data()
{
    QTest::addColumn<QString>("input");
    QTest::addColumn<QString>("result");

    QTest::newRow("md5") << abcMd5 << "MD5 verification successful";
    QTest::newRow("sha256 upper case") << abcSha256.toUpper() << "SHA256 verification successful";
    // The length is that of a SHA1 digest, so the file is calculated and the mismatch is reported
    // as failed, not as a wrong format.
    QTest::newRow("wrong digest") << QString(40, QLatin1Char('0')) << "SHA1 verification failed";
    // 32 + 1 = 33 characters fit none of the three digest lengths, so nothing is calculated.
    QTest::newRow("33 characters") << abcMd5 + QLatin1Char('0') << "Invalid format";
    // Blanks are not trimmed here, so an otherwise correct digest is refused.
    QTest::newRow("blank around") << QLatin1Char(' ') + abcMd5 << "Invalid format";
    QTest::newRow("empty") << QString() << QString();
}

void TestItemPropertiesDialog::verificationResults()
{
    QFETCH(QString, input);
    QFETCH(QString, result);
    OB::Test::TempTree tree;
    QVERIFY(tree.makeFile(QStringLiteral("abc"), "abc"));
    ItemPropertiesDialog dialog({diskInfoOf(tree.path(QStringLiteral("abc")))}, nullptr);
    // Puts some text in first, so that the row without input is a real change of the field and has
    // to clear the earlier result.
    setVerifyText(dialog, QStringLiteral("x"));
    setVerifyText(dialog, input);
    QTRY_COMPARE(verifyResult(dialog), result);
}

void TestItemPropertiesDialog::unreadableFileIsNotRestarted()
{
    OB::Test::TempTree tree;
    QVERIFY(tree.makeFile(QStringLiteral("abc"), "abc"));
    ItemPropertiesDialog dialog({diskInfoOf(tree.path(QStringLiteral("abc")))}, nullptr);
    // Removed after the dialog has read the item, so the failure comes only when the calculation
    // tries to read the file.
    QVERIFY(QFile::remove(tree.path(QStringLiteral("abc"))));
    setVerifyText(dialog, abcSha256);
    QTRY_COMPARE(dialog.checksumState(2), State::Failed);
    // Waits for the thread object to go as well, since the check further down takes any thread it
    // finds as a restarted calculation.
    QTRY_VERIFY(dialog.findChildren<OB::ChecksumThread*>().isEmpty());
    QCOMPARE(verifyResult(dialog), QStringLiteral("The SHA256 checksum cannot be calculated."));
    QCOMPARE(child<OB::ElidedLabel>(dialog, QStringLiteral("checksumLabel2"))->text(),
             QStringLiteral("The checksum cannot be calculated."));
    QVERIFY(child<OB::LinePushButton>(dialog, QStringLiteral("copyButton2"))->isHidden());
    // Verifying again asks nothing of the disk.
    setVerifyText(dialog, QString());
    setVerifyText(dialog, abcSha256);
    // Checked without waiting: a failed state is kept, and entering the digest again must not turn
    // it back into calculating.
    QCOMPARE(dialog.checksumState(2), State::Failed);
    QVERIFY(dialog.findChildren<OB::ChecksumThread*>().isEmpty());
    // The user may try again.
    QVERIFY(tree.makeFile(QStringLiteral("abc"), "abc"));
    child<OB::LinePushButton>(dialog, QStringLiteral("calculateButton2"))->click();
    QTRY_COMPARE(dialog.checksumState(2), State::Done);
    // The digest is still in the field, so the new calculation has to update the verification text
    // without further input.
    QCOMPARE(verifyResult(dialog), QStringLiteral("SHA256 verification successful"));
}

void TestItemPropertiesDialog::closingDuringCalculation()
{
    OB::Test::TempTree tree;
    // 2 GiB, long enough to read that the calculation is still running when the dialog closes.
    // Being sparse, the file takes hardly any disk space. The cast matters, as the shift would
    // overflow a 32-bit int.
    QVERIFY(tree.makeSparseFile(QStringLiteral("big"), qint64(2) << 30));
    auto dialog = std::make_unique<ItemPropertiesDialog>(PathInfos{diskInfoOf(tree.path(QStringLiteral("big")))}, nullptr);
    child<OB::LinePushButton>(*dialog, QStringLiteral("calculateButton2"))->click();
    QCOMPARE(dialog->checksumState(2), State::Calculating);
    // Waits for the block in hand only; the ctest time limit catches a hang.
    dialog.reset();
}

void TestItemPropertiesDialog::checksumsOnlyForOneFile()
{
    OB::Test::TempTree tree;
    QVERIFY(tree.makeFile(QStringLiteral("a"), "a"));
    QVERIFY(tree.makeFile(QStringLiteral("b"), "b"));
    QVERIFY(tree.makeDir(QStringLiteral("dir")));
    const ItemPropertiesDialog one({diskInfoOf(tree.path(QStringLiteral("a")))}, nullptr);
    // The third tab is the one with the checksums. It exists for a single file only, and neither
    // for several files nor for a folder.
    QCOMPARE(one.findChild<QTabWidget*>()->count(), 3);
    const ItemPropertiesDialog two({diskInfoOf(tree.path(QStringLiteral("a"))), diskInfoOf(tree.path(QStringLiteral("b")))},
                                   nullptr);
    QCOMPARE(two.findChild<QTabWidget*>()->count(), 2);
    const ItemPropertiesDialog folder({diskInfoOf(tree.path(QStringLiteral("dir")))}, nullptr);
    QCOMPARE(folder.findChild<QTabWidget*>()->count(), 2);
}

void TestItemPropertiesDialog::rememberedTab()
{
    OB::Test::TempTree tree;
    QVERIFY(tree.makeFile(QStringLiteral("a"), "a"));
    QVERIFY(tree.makeFile(QStringLiteral("b"), "b"));
    const QString key = QStringLiteral("ItemPropertiesDialog/ActivePageIndex");
    {
        ItemPropertiesDialog dialog({diskInfoOf(tree.path(QStringLiteral("a")))}, nullptr);
        dialog.show();
        QCOMPARE(dialog.findChild<QTabWidget*>()->currentIndex(), 0);
        dialog.findChild<QTabWidget*>()->setCurrentIndex(2);
        // Read while the dialog is still open: the index is stored when the tab changes, not when
        // the dialog closes.
        QCOMPARE(OB::CoreObjects::settings()->value(key).toInt(), 2);
    }
    {
        ItemPropertiesDialog dialog({diskInfoOf(tree.path(QStringLiteral("a")))}, nullptr);
        dialog.show();
        // A new dialog for one file starts on the stored tab 2, without any call that selects it.
        QCOMPARE(dialog.findChild<QTabWidget*>()->currentIndex(), 2);
    }
    ItemPropertiesDialog several({diskInfoOf(tree.path(QStringLiteral("a"))), diskInfoOf(tree.path(QStringLiteral("b")))},
                                 nullptr);
    several.show();
    // The stored index 2 does not exist in a dialog with two tabs. It must fall back to the first
    // tab, and not to the last one available.
    QCOMPARE(several.findChild<QTabWidget*>()->currentIndex(), 0);
}

void TestItemPropertiesDialog::showPropertiesOpensToolWindow()
{
    OB::Test::TempTree tree;
    QVERIFY(tree.makeFile(QStringLiteral("a"), "a"));
    QVERIFY(tree.makeSymlink(QStringLiteral("link"), QStringLiteral("a")));
    QWidget parent;
    parent.show();
    OB::Operations::showProperties({Path::fromString(tree.path(QStringLiteral("link")), false)}, &parent);
    // The dialog is reached as a child of the parent widget, since showProperties is called here
    // without using a result.
    auto* dialog = parent.findChild<ItemPropertiesDialog*>();
    QVERIFY(dialog);
    QVERIFY(dialog->isVisible());
    QVERIFY(dialog->testAttribute(Qt::WA_DeleteOnClose));
    QCOMPARE(dialog->windowModality(), Qt::WindowModal);
    QVERIFY(dialog->windowFlags().testFlag(Qt::Tool));
    QVERIFY(dialog->windowFlags().testFlag(Qt::WindowCloseButtonHint));
    QVERIFY(!dialog->windowFlags().testFlag(Qt::WindowMinimizeButtonHint));
    // Becomes null when the dialog is destroyed. Deletion on close happens later through the event
    // loop, so the test has to wait for it after close returns.
    QPointer<ItemPropertiesDialog> guard(dialog);
    dialog->close();
    QTRY_VERIFY(!guard);
}

OB_GUI_TEST_MAIN(TestItemPropertiesDialog)
#include "tst_itempropertiesdialog.moc"
