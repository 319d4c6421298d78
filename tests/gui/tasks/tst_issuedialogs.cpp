/*
 * Drives the dialogs that ask the user about a failed or conflicting file operation and checks how
 * they look and what they answer. A test fills in an issue struct, builds the dialog on a pointer
 * to it, presses a button or key through act(), and then reads the answer back from the same
 * struct. The issue is therefore declared before its dialog and outlives it. Slots ending in _data
 * supply the rows, and fields are often preset to a value that is no answer, so that an untouched
 * field can be told from a written one. ConflictTree provides real files, folders and links for
 * the conflict dialogs, while textGaps() measures grabbed pictures for the layout test.
 */
#include "core/paths/filenamecodec.h"
#include "core/paths/filesystem.h"
#include "core/paths/texts.h"
#include "core/tasks/clonedpaths.h"
#include "core/tasks/issues.h"
#include "gui/foundation/checkbox.h"
#include "gui/foundation/elidedlabel.h"
#include "gui/foundation/iconlabel.h"
#include "gui/foundation/multilinelabel.h"
#include "gui/foundation/preferences.h"
#include "gui/foundation/pushbutton.h"
#include "gui/tasks/deletereadonlyissuedialog.h"
#include "gui/tasks/dirconflictdialog.h"
#include "gui/tasks/jobissuedialog.h"
#include "gui/tasks/multiconflictdialog.h"
#include "gui/tasks/singleconflictdialog.h"

#include "guitestmain.h"
#include "looktest.h"
#include "scaledchild.h"
#include "scopedbuttonorder.h"
#include "temptree.h"

#include <QDir>
#include <QScopeGuard>
#include <QSignalSpy>

#include <memory>

using OB::MultiConflictDialog;
using OB::PathInfo;
using OB::TransferInfo;
using OB::TransferInfos;

namespace {

// The room in device pixels between a button's edges and the dark pixels of
// its text, in the middle band of the button; the outline is skipped.
QPair<int, int> textGaps(const QImage& image, const QRect& area, int outline)
{
    // Leftmost and rightmost columns holding a dark pixel; -1 means none has been found yet.
    int first = -1;
    int last = -1;
    // A quarter of the height is left out above and below, so that the horizontal edges of the
    // outline are not taken for text. With top 0 and height 40 the rows scanned are 10 to 29.
    const int top = area.top() + area.height() / 4;
    const int bottom = area.bottom() - area.height() / 4;
    for (int x = area.left() + outline; x <= area.right() - outline; ++x) {
        for (int y = top; y <= bottom; ++y) {
            // Grey values run from 0 for black to 255 for white. The test for below 100 only finds
            // dark text on a lighter button, so a dark colour scheme would need another rule.
            if (qGray(image.pixel(x, y)) < 100) {
                if (first < 0)
                    first = x;
                last = x;
                // One dark pixel is enough for a column. The scan goes on to the next column,
                // which lets `last` move right until the final one with text.
                break;
            }
        }
    }
    // Without any dark pixel the gaps are negative, which fails the comparison with a wanted room
    // of zero or more in looksRight().
    if (first < 0)
        return {-1, -1};
    // Both values count blank columns, because QRect::right() is the last column inside the area.
    // For columns 10 to 89 with text from 30 to 69 the result is 20 and 20.
    return {first - area.left(), area.right() - last};
}

// Gives SP_CustomBase for a dialog without an icon label, so a missing icon shows up as a failed
// comparison instead of a null dereference.
QStyle::StandardPixmap iconOf(const QDialog& dialog)
{
    auto* icon = dialog.findChild<OB::IconLabel*>();
    return icon ? icon->standardPixmap() : QStyle::SP_CustomBase;
}

// Waits until the window is exposed, since later checks read visibility, focus and positions.
// QVERIFY returns from this helper only: on failure the test is marked as failed, but the caller
// runs on.
void show(QDialog& dialog)
{
    dialog.show();
    QApplication::setActiveWindow(&dialog);
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
}

// What the user does to a dialog: a button by its text, or a key.
void act(QDialog& dialog, const QString& action)
{
    // Keys go to the widget with the focus, as they would from a keyboard, or to the dialog if no
    // child has it. A key the child does not use travels up to the dialog, where QDialog turns
    // Escape into a rejection and Return into a click on the default button.
    if (action == QLatin1String("Escape") || action == QLatin1String("Enter")) {
        QWidget* target = dialog.focusWidget() ? dialog.focusWidget() : &dialog;
        QTest::keyClick(target, action == QLatin1String("Escape") ? Qt::Key_Escape : Qt::Key_Return);
        return;
    }
    // Asks isHidden() and not isVisible(): the children of a dialog not yet shown are not visible,
    // but they are not hidden either. This lets a test press a button without calling show()
    // first, as multiConflictRenameNewSkipsTakenCloneNames() does.
    for (QPushButton* button : dialog.findChildren<QPushButton*>()) {
        if (button->text() == action && !button->isHidden()) {
            button->click();
            return;
        }
    }
    // Reached when no button carries the text. QFAIL records the failure and leaves this helper,
    // and the calling test continues with the dialog unanswered.
    QFAIL(qPrintable(QStringLiteral("no button \"%1\"").arg(action)));
}

// Items of each kind on both sides of a conflict: "src" and "dst" each hold
// a file, a folder, a link to the file and a link to the folder.
class ConflictTree
{
public:
    ConflictTree()
    {
        // Once a step fails, m_ok stays false and the && chain skips the remaining steps, so
        // isValid() covers the whole construction. The link targets are relative: src/file-link
        // leads to src/file and dst/file-link to dst/file.
        for (const QString& side : {QStringLiteral("src"), QStringLiteral("dst")}) {
            m_ok = m_ok && m_tree.makeDir(side + QStringLiteral("/dir"))
                && m_tree.makeFile(side + QStringLiteral("/file"), "abc")
                && m_tree.makeSymlink(side + QStringLiteral("/file-link"), QStringLiteral("file"))
                && m_tree.makeSymlink(side + QStringLiteral("/dir-link"), QStringLiteral("dir"));
        }
    }

    bool isValid() const { return m_ok && m_tree.isValid(); }
    const OB::Test::TempTree& tree() const { return m_tree; }

    // Reads one item from the disk; `side` is "src" or "dst" and `kind` is the name of an entry
    // there.
    PathInfo info(const QString& side, const QString& kind) const
    {
        return OB::FileSystem::getPathInfoFromStr(m_tree.path(side + QLatin1Char('/') + kind));
    }

    // The source of one kind onto the existing target of another; two files
    // get sizes and times as asked, the source `age` seconds after the target.
    TransferInfo transfer(const QString& source, const QString& target, qint64 age = 0, bool sameSize = true) const
    {
        // Sizes and times are set in the returned struct only; the files on disk keep theirs. With
        // age -3 the source gets 1699999997 against 1700000000 for the target, so it counts as
        // three seconds older.
        TransferInfo info;
        info.source = this->info(QStringLiteral("src"), source);
        info.existingTarget = this->info(QStringLiteral("dst"), target);
        // The target is the path of the existing item and need not bear the source's name: "file"
        // onto "file-link" is aimed at dst/file-link.
        info.target = info.existingTarget.path;
        info.existingTarget.timestamp = 1700000000;
        info.source.timestamp = 1700000000 + age;
        // Both files hold the three bytes "abc", so their sizes agree unless the target's is
        // raised here to 4.
        if (!sameSize)
            info.existingTarget.size = info.source.size + 1;
        return info;
    }

private:
    OB::Test::TempTree m_tree;
    bool m_ok = true;
};

// One letter per transfer: o overwrite, s skip, r rename, - unmarked.
QString marksOf(const TransferInfos& infos)
{
    // The first flag that is set decides the letter, in the order overwrite, keepNewer, skip,
    // rename; `n` stands for keepNewer. A transfer with two flags would show only the earlier one.
    QString marks;
    for (const TransferInfo& info : infos)
        marks += info.overwrite ? QLatin1Char('o')
            : info.keepNewer    ? QLatin1Char('n')
            : info.skip         ? QLatin1Char('s')
            : info.rename       ? QLatin1Char('r')
                                : QLatin1Char('-');
    return marks;
}

}

// Qt Test runs each private slot as a test, once per row where a slot of the same name ending in
// _data exists. The tests build their issues, trees and dialogs as locals, so rows do not depend
// on one another or on their order.
class TestIssueDialogs : public OB::Test::GuiTest
{
    Q_OBJECT

private slots:
    // The results expected here are 0 for Retry, 1 for Skip, 2 for Skip all and 3 for Cancel task.
    // The -1 in the last row is the preset that no answer replaced.
    void jobIssue_data()
    {
        QTest::addColumn<bool>("retry");
        QTest::addColumn<bool>("skipAll");
        QTest::addColumn<QString>("action");
        QTest::addColumn<bool>("accepted");
        QTest::addColumn<int>("result");

        // Goes through the four combinations of offered buttons and adds a row for Retry or Skip
        // all only where that button exists. This gives 5, 4, 4 and 3 rows, 16 in all, tagged for
        // example "no retry, skip all, Skip".
        for (const bool retry : {true, false}) {
            for (const bool skipAll : {true, false}) {
                const QString offers = QStringLiteral("%1retry, %2skip all, ")
                                           .arg(QLatin1String(retry ? "" : "no "), QLatin1String(skipAll ? "" : "no "));
                if (retry)
                    QTest::newRow(qPrintable(offers + "Retry")) << retry << skipAll << "Retry" << true << 0;
                QTest::newRow(qPrintable(offers + "Skip")) << retry << skipAll << "Skip" << true << 1;
                if (skipAll)
                    QTest::newRow(qPrintable(offers + "Skip all")) << retry << skipAll << "Skip all" << true << 2;
                // Cancelling is not an acceptance, yet unlike in the other dialogs tested here it
                // writes an answer: the dialog is rejected and the result still becomes 3.
                QTest::newRow(qPrintable(offers + "Cancel task")) << retry << skipAll << "Cancel task" << false << 3;
                QTest::newRow(qPrintable(offers + "Escape")) << retry << skipAll << "Escape" << false << 3;
            }
        }
        QTest::newRow("Enter retries") << true << true << "Enter" << true << 0;
        // No default without Retry: Enter answers nothing.
        QTest::newRow("no retry, Enter") << false << true << "Enter" << false << -1;
    }

    void jobIssue()
    {
        QFETCH(bool, retry);
        QFETCH(bool, skipAll);
        QFETCH(QString, action);
        QFETCH(bool, accepted);
        QFETCH(int, result);

        OB::JobIssue issue;
        issue.message = QStringLiteral("Cannot copy.");
        issue.retryShown = retry;
        issue.skipAllShown = skipAll;
        // Not an answer of the dialog: shows whether one was written.
        issue.result = OB::JobIssue::Result(-1);
        OB::JobIssueDialog dialog(&issue, nullptr);
        QCOMPARE(dialog.windowTitle(), QString());
        QCOMPARE(iconOf(dialog), QStyle::SP_MessageBoxWarning);
        // The accessors return null for a button that is not offered, so the conversion to bool
        // tells whether it was made at all.
        QCOMPARE(bool(dialog.retryButton()), retry);
        QCOMPARE(bool(dialog.skipAllButton()), skipAll);
        show(dialog);
        QStringList shown;
        // Walks through all the buttons of the dialog, because QDialog may make an auto-default
        // button the default one on its own. Without Retry the expected value is false for each of
        // them.
        for (QPushButton* button : dialog.findChildren<QPushButton*>()) {
            if (button->isVisible())
                shown << button->text();
            QCOMPARE(button->isDefault(), retry && button == dialog.retryButton());
        }
        QStringList expected{QStringLiteral("Skip"), QStringLiteral("Cancel task")};
        if (retry)
            expected << QStringLiteral("Retry");
        if (skipAll)
            expected << QStringLiteral("Skip all");
        // Only the set of buttons matters here, not their order, which depends on the platform's
        // button layout. Both lists are sorted before they are compared.
        shown.sort();
        expected.sort();
        QCOMPARE(shown, expected);
        if (retry)
            QCOMPARE(dialog.focusWidget(), dialog.retryButton());

        // The spies must be connected before the action, since they count only signals emitted
        // afterwards.
        QSignalSpy acceptedSpy(&dialog, &QDialog::accepted);
        QSignalSpy rejectedSpy(&dialog, &QDialog::rejected);
        // The answer is in the issue by the time the dialog says so.
        int resultWhenAccepted = -1;
        // The lambda runs inside the accepted() signal and takes down the result at that moment.
        // If the dialog stored its answer only after emitting, -1 would be caught here even though
        // the later check of issue.result would pass.
        connect(&dialog, &QDialog::accepted, this, [&] { resultWhenAccepted = issue.result; });
        act(dialog, action);
        QCOMPARE(acceptedSpy.count(), accepted ? 1 : 0);
        // Enter without a default button emits neither signal: both counts are 0 and the result
        // stays at -1.
        QCOMPARE(rejectedSpy.count(), result == OB::JobIssue::CancelTask ? 1 : 0);
        QCOMPARE(int(issue.result), result);
        if (accepted)
            QCOMPARE(resultWhenAccepted, result);
    }

    // Messages and details carry names of files and link targets.
    void jobIssueTextsArePlain()
    {
        // A QLabel left at its automatic format would read these strings as rich text, showing an
        // image or bold type in place of the name. Both the unchanged text and the plain format
        // are therefore checked, for the message and for a detail value.
        OB::JobIssue issue;
        issue.message = QStringLiteral("<img src=x>");
        issue.addDetail(QStringLiteral("Link"), QStringLiteral("<b>target</b>"));
        OB::JobIssueDialog dialog(&issue, nullptr);
        show(dialog);
        auto* message = dialog.findChild<OB::MultilineLabel*>();
        QVERIFY(message);
        QCOMPARE(message->text(), QStringLiteral("<img src=x>"));
        QCOMPARE(message->textFormat(), Qt::PlainText);
        auto* detail = dialog.findChild<OB::ElidedLabel*>();
        QVERIFY(detail);
        QCOMPARE(detail->text(), QStringLiteral("<b>target</b>"));
        QCOMPARE(detail->textFormat(), Qt::PlainText);
    }

    void deleteReadOnly_data()
    {
        // The answers are 1 for Skip, 2 for Skip all, 3 for Delete and 4 for Delete all. 0 is what
        // the test puts in beforehand, so it stands for nothing written.
        QTest::addColumn<QString>("action");
        QTest::addColumn<bool>("accepted");
        QTest::addColumn<int>("answer");
        QTest::newRow("Delete") << "Delete" << true << 3;
        QTest::newRow("Delete all") << "Delete all" << true << 4;
        QTest::newRow("Skip") << "Skip" << true << 1;
        QTest::newRow("Skip all") << "Skip all" << true << 2;
        QTest::newRow("Enter deletes") << "Enter" << true << 3;
        QTest::newRow("Cancel writes nothing") << "Cancel" << false << 0;
        QTest::newRow("Escape writes nothing") << "Escape" << false << 0;
    }

    void deleteReadOnly()
    {
        QFETCH(QString, action);
        QFETCH(bool, accepted);
        QFETCH(int, answer);
        OB::Test::TempTree tree;
        // Mode 0444 takes the write permission away from everyone, which makes this the kind of
        // file the question is about.
        QVERIFY(tree.makeFile(QStringLiteral("locked.txt"), "x", 0444));
        OB::DeleteReadOnlyIssue issue;
        issue.item = OB::Path::fromString(tree.path(QStringLiteral("locked.txt")), false);
        issue.answer = 0;
        OB::DeleteReadOnlyIssueDialog dialog(&issue, issue.item, nullptr);
        QCOMPARE(iconOf(dialog), QStyle::SP_MessageBoxInformation);
        show(dialog);
        QVERIFY(dialog.deleteButton()->isDefault());
        QCOMPARE(dialog.focusWidget(), dialog.deleteButton());
        // The item is described below the question.
        bool named = false;
        // findChildren<QLabel*>() also returns labels of derived classes, so the name may appear
        // in whichever label describes the item.
        for (QLabel* label : dialog.findChildren<QLabel*>())
            named = named || label->text().contains(QStringLiteral("locked.txt"));
        QVERIFY(named);

        QSignalSpy acceptedSpy(&dialog, &QDialog::accepted);
        act(dialog, action);
        QCOMPARE(acceptedSpy.count(), accepted ? 1 : 0);
        QCOMPARE(dialog.result(), accepted ? int(QDialog::Accepted) : int(QDialog::Rejected));
        QCOMPARE(issue.answer, answer);
    }

    void singleConflictLooks_data()
    {
        // `age` is the number of seconds by which the source is later than the target, and
        // `caution` is empty where no such label may appear. The "keep newer" choice is expected
        // only for a file onto a file, since times decide nothing between other kinds.
        QTest::addColumn<QString>("source");
        QTest::addColumn<QString>("target");
        QTest::addColumn<bool>("sameSize");
        QTest::addColumn<int>("age");
        QTest::addColumn<bool>("warning");
        QTest::addColumn<QString>("caution");
        QTest::addColumn<bool>("keepNewer");
        QTest::addColumn<QString>("targetText");
        QTest::addColumn<QString>("sourceText");

        const QString older = QStringLiteral("Caution: You are about to overwrite newer file with older file.");
        const QString type =
            QStringLiteral("Caution: You are about to overwrite the target item with an item of different type.");
        const QString file = QStringLiteral("Do you want to replace this file...");
        const QString link = QStringLiteral("Do you want to replace this symlink...");
        const QString folder = QStringLiteral("Do you want to replace this folder...");
        const QString withFile = QStringLiteral("... with this file?");
        const QString withLink = QStringLiteral("... with this symlink?");
        const QString withFolder = QStringLiteral("... with this folder?");
        // Files of equal size get a tolerance of two seconds: a source at 1699999998 against a
        // target at 1700000000 still raises no caution.
        QTest::newRow("files of one size 2 s apart") << "file" << "file" << true << -2 << false << "" << true << file << withFile;
        QTest::newRow("newer file") << "file" << "file" << false << 5 << false << "" << true << file << withFile;
        // With different sizes the tolerance does not apply, so a source only one second older
        // already brings the caution.
        QTest::newRow("older by 1 s, other size") << "file" << "file" << false << -1 << true << older << true << file << withFile;
        // Three seconds are beyond the tolerance, so equal sizes no longer prevent the caution.
        QTest::newRow("older by 3 s, one size") << "file" << "file" << true << -3 << true << older << true << file << withFile;
        // A link counts as a kind of its own here, even when it leads to a file and a file is
        // about to replace it.
        QTest::newRow("file onto link to file") << "file" << "file-link" << true << 0 << true << type << false << link << withFile;
        QTest::newRow("link onto link to file") << "file-link" << "file-link" << true << 0 << false << "" << false << link << withLink;
        // Two links are still of different type when one leads to a file and the other to a
        // folder. The wording calls both of them symlinks; only the caution and the icon tell this
        // row from the previous one.
        QTest::newRow("link to file onto link to folder") << "file-link" << "dir-link" << true << 0 << true << type << false << link << withLink;
        QTest::newRow("folder onto file") << "dir" << "file" << true << 0 << true << type << false << file << withFolder;
        QTest::newRow("file onto folder") << "file" << "dir" << true << 0 << true << type << false << folder << withFile;
    }

    void singleConflictLooks()
    {
        QFETCH(QString, source);
        QFETCH(QString, target);
        QFETCH(bool, sameSize);
        QFETCH(int, age);
        QFETCH(bool, warning);
        QFETCH(QString, caution);
        QFETCH(bool, keepNewer);
        QFETCH(QString, targetText);
        QFETCH(QString, sourceText);
        ConflictTree tree;
        QVERIFY(tree.isValid());
        OB::SingleConflictIssue issue;
        issue.info = tree.transfer(source, target, age, sameSize);
        OB::SingleConflictDialog dialog(&issue, nullptr);
        show(dialog);
        QCOMPARE(iconOf(dialog), warning ? QStyle::SP_MessageBoxWarning : QStyle::SP_MessageBoxQuestion);
        // The caution label is null when there is nothing to warn about, which is treated as an
        // empty text. The "keep newer" button, in contrast, is looked up in each row and only its
        // visibility changes.
        QCOMPARE(dialog.cautionLabel() ? dialog.cautionLabel()->text() : QString(), caution);
        QCOMPARE(dialog.keepNewerButton()->isVisible(), keepNewer);
        QCOMPARE(dialog.targetLabel()->text(), targetText);
        QCOMPARE(dialog.sourceLabel()->text(), sourceText);
        // The existing item is shown first.
        QVERIFY(dialog.targetLabel()->y() < dialog.sourceLabel()->y());
    }

    void singleConflictAnswers_data()
    {
        // The solutions are 4 for overwrite, 8 for skip, 16 for keep newer and 32 for auto-rename.
        // `incoming` is the value already in the issue when the dialog opens, and `check` is the
        // state given to the check box, which is used only if the box exists.
        QTest::addColumn<int>("incoming");
        QTest::addColumn<bool>("allowApplyToAll");
        QTest::addColumn<bool>("check");
        QTest::addColumn<QString>("action");
        QTest::addColumn<bool>("accepted");
        QTest::addColumn<int>("solution");
        QTest::addColumn<bool>("applyToAll");

        // Default buttons by the task's previous answer, taken with Enter.
        QTest::newRow("after skip Enter skips") << 8 << false << false << "Enter" << true << 8 << true;
        QTest::newRow("after rename Enter renames") << 32 << false << false << "Enter" << true << 32 << true;
        // Keep newer is not carried over as the default: after 16, Enter gives 4.
        QTest::newRow("after keep newer Enter overwrites") << 16 << false << false << "Enter" << true << 4 << true;
        QTest::newRow("after overwrite Enter overwrites") << 4 << false << false << "Enter" << true << 4 << true;
        // applyToAll comes in true: without a check box it is never written.
        QTest::newRow("Overwrite") << 4 << false << false << "Overwrite" << true << 4 << true;
        QTest::newRow("Skip") << 4 << false << false << "Skip" << true << 8 << true;
        QTest::newRow("Keep newer") << 4 << false << false << "Keep newer" << true << 16 << true;
        QTest::newRow("Auto-rename") << 4 << false << false << "Auto-rename" << true << 32 << true;
        QTest::newRow("Skip, for all") << 4 << true << true << "Skip" << true << 8 << true;
        // The issue comes in with applyToAll set to true, so the expected false proves that the
        // unticked box was written back.
        QTest::newRow("Skip, not for all") << 4 << true << false << "Skip" << true << 8 << false;
        // The incoming 16 must survive a cancel or Escape, whereas Skip in the rows above replaces
        // what came in.
        QTest::newRow("Cancel task leaves both") << 16 << true << true << "Cancel task" << false << 16 << true;
        QTest::newRow("Escape leaves both") << 16 << true << true << "Escape" << false << 16 << true;
    }

    void singleConflictAnswers()
    {
        QFETCH(int, incoming);
        QFETCH(bool, allowApplyToAll);
        QFETCH(bool, check);
        QFETCH(QString, action);
        QFETCH(bool, accepted);
        QFETCH(int, solution);
        QFETCH(bool, applyToAll);
        ConflictTree tree;
        QVERIFY(tree.isValid());
        OB::SingleConflictIssue issue;
        // The source is ten seconds newer and of the same size, so no caution about age comes into
        // play.
        issue.info = tree.transfer(QStringLiteral("file"), QStringLiteral("file"), 10);
        issue.solution = OB::Solution::Flag(incoming);
        issue.allowApplyToAll = allowApplyToAll;
        issue.applyToAll = true;
        OB::SingleConflictDialog dialog(&issue, nullptr);
        QCOMPARE(bool(dialog.applyToAllCheckBox()), allowApplyToAll);
        show(dialog);
        // Only skip (8) and auto-rename (32) move the default away from Overwrite; 4 and 16 both
        // end up there.
        OB::PushButton* expectedDefault = incoming == 8    ? dialog.skipButton()
                                          : incoming == 32 ? dialog.autoRenameButton()
                                                           : dialog.overwriteButton();
        QVERIFY(expectedDefault->isDefault());
        QCOMPARE(dialog.focusWidget(), expectedDefault);
        // The box starts unticked although the issue says true, so an answer covers the remaining
        // conflicts only if the user ticks it this time.
        if (dialog.applyToAllCheckBox()) {
            QVERIFY(!dialog.applyToAllCheckBox()->isChecked());
            dialog.applyToAllCheckBox()->setChecked(check);
        }
        QSignalSpy acceptedSpy(&dialog, &QDialog::accepted);
        act(dialog, action);
        QCOMPARE(acceptedSpy.count(), accepted ? 1 : 0);
        QCOMPARE(dialog.result(), accepted ? int(QDialog::Accepted) : int(QDialog::Rejected));
        QCOMPARE(int(issue.solution), solution);
        QCOMPARE(issue.applyToAll, applyToAll);
    }

    // Asked again about an item that is not what an answer to replace it
    // was given on: the question says so, and Enter keeps the item, whatever
    // the task's previous answer was; any answer can still be chosen.
    void singleConflictAfterAChange_data()
    {
        // `incoming` is the task's previous answer. In the rows that press Enter the expected
        // solution is 8, skip, even where 4 or 32 would otherwise have picked another default
        // button.
        QTest::addColumn<QString>("source");
        QTest::addColumn<QString>("target");
        QTest::addColumn<int>("incoming");
        QTest::addColumn<QString>("action");
        QTest::addColumn<int>("solution");
        QTest::addColumn<QString>("caution");

        const QString type =
            QStringLiteral("Caution: You are about to overwrite the target item with an item of different type.");
        QTest::newRow("file edited since Overwrite, Enter") << "file" << "file" << 4 << "Enter" << 8 << "";
        QTest::newRow("file edited since Keep newer, Enter") << "file" << "file" << 16 << "Enter" << 8 << "";
        QTest::newRow("folder changed since Replace, Enter") << "dir" << "dir" << 4 << "Enter" << 8 << "";
        QTest::newRow("file now a folder, Enter") << "file" << "dir" << 32 << "Enter" << 8 << type;
        // The changed default does not take away a choice: Overwrite pressed on purpose still
        // gives 4.
        QTest::newRow("folder changed since Replace, Overwrite") << "dir" << "dir" << 4 << "Overwrite" << 4 << "";
        QTest::newRow("file edited since Overwrite, Auto-rename") << "file" << "file" << 4 << "Auto-rename" << 32 << "";
    }

    void singleConflictAfterAChange()
    {
        QFETCH(QString, source);
        QFETCH(QString, target);
        QFETCH(int, incoming);
        QFETCH(QString, action);
        QFETCH(int, solution);
        QFETCH(QString, caution);
        ConflictTree tree;
        QVERIFY(tree.isValid());
        OB::SingleConflictIssue issue;
        // With the source ten seconds newer there is no caution about age, so the only caution
        // that can appear is the one about different types.
        issue.info = tree.transfer(source, target, 10);
        issue.solution = OB::Solution::Flag(incoming);
        issue.changedSinceAnswer = true;
        OB::SingleConflictDialog dialog(&issue, nullptr);
        show(dialog);
        QCOMPARE(iconOf(dialog), QStyle::SP_MessageBoxWarning);
        QVERIFY(dialog.changedLabel());
        QCOMPARE(dialog.changedLabel()->text(),
                 QStringLiteral("This item has changed since you answered. Nothing of it has been replaced."));
        // Read before the question itself.
        QVERIFY(dialog.changedLabel()->y() < dialog.targetLabel()->y());
        // The notice about the change and the caution about types are separate labels. The row
        // with a file that is now a folder expects both at once.
        QCOMPARE(dialog.cautionLabel() ? dialog.cautionLabel()->text() : QString(), caution);
        QVERIFY(dialog.skipButton()->isDefault());
        QVERIFY(!dialog.overwriteButton()->isDefault());
        QCOMPARE(dialog.focusWidget(), dialog.skipButton());
        act(dialog, action);
        QCOMPARE(dialog.result(), int(QDialog::Accepted));
        QCOMPARE(int(issue.solution), solution);

        // A first question says nothing of the kind.
        OB::SingleConflictIssue first;
        // The same transfer in a fresh issue, with changedSinceAnswer left at its default, must
        // not produce the notice. This ties the label to that flag and not to the items
        // themselves.
        first.info = issue.info;
        OB::SingleConflictDialog plain(&first, nullptr);
        QVERIFY(!plain.changedLabel());
    }

    // Two different names the eye takes for one: both are written out in
    // full, the question says why, and Enter keeps what is there whatever
    // the task's previous answer was.
    void singleConflictOfLookalikes_data()
    {
        // Names are given as bytes because the rows differ in their exact encoding, while the
        // texts expected on screen are QStrings.
        QTest::addColumn<QByteArray>("existing");
        QTest::addColumn<QByteArray>("source");
        QTest::addColumn<QString>("existingShown");
        QTest::addColumn<QString>("sourceShown");
        QTest::addColumn<bool>("alike");
        // Wraps a code point in the mathematical angle brackets U+27E8 and U+27E9, the form in
        // which the dialog is expected to spell out a character that can mislead the eye.
        const auto mark = [](const char* code) { return QStringLiteral("\u27E8%1\u27E9").arg(QLatin1String(code)); };
        QTest::newRow("a trailing blank") << QByteArray("notes.txt") << QByteArray("notes.txt ")
                                          << QStringLiteral("notes.txt") << "notes.txt" + mark("U+0020") << true;
        // The bytes e3 85 a4 are the UTF-8 form of U+3164, a character that is drawn as a blank.
        QTest::newRow("a Hangul filler") << QByteArray("notes.txt") << QByteArray("notes.txt\xe3\x85\xa4")
                                         << QStringLiteral("notes.txt") << "notes.txt" + mark("U+3164") << true;
        QTest::newRow("composed and decomposed")
            << QByteArray("caf\xc3\xa9.txt") << QByteArray("cafe\xcc\x81.txt") << "caf" + mark("U+00E9") + ".txt"
            << "cafe" + mark("U+0301") + ".txt" << true;
        // The literal is split after \x80 because a hexadecimal escape takes in all the hex digits
        // that follow, and "df" would be read as two more. The bytes d1 80 encode U+0440, which
        // looks like a Latin p.
        QTest::newRow("Cyrillic er") << QByteArray("invoice.pdf") << QByteArray("invoice.\xd1\x80" "df")
                                     << QStringLiteral("invoice.pdf") << "invoice." + mark("U+0440") + "df" << true;
        QTest::newRow("names apart") << QByteArray("notes.txt") << QByteArray("report.txt")
                                     << QStringLiteral("notes.txt") << QStringLiteral("report.txt") << false;
    }

    void singleConflictOfLookalikes()
    {
        QFETCH(QByteArray, existing);
        QFETCH(QByteArray, source);
        QFETCH(QString, existingShown);
        QFETCH(QString, sourceShown);
        QFETCH(bool, alike);
        OB::Test::TempTree tree;
        // Both files lie in one folder, which works because their names differ in bytes even where
        // they look the same.
        QVERIFY(tree.makeFileRaw("in/" + existing, "the real notes"));
        QVERIFY(tree.makeFileRaw("in/" + source, "received"));
        OB::SingleConflictIssue issue;
        issue.info.source = OB::FileSystem::getPathInfoFromStr(OB::FileNameCodec::decode(tree.rawPath("in/" + source)));
        issue.info.existingTarget =
            OB::FileSystem::getPathInfoFromStr(OB::FileNameCodec::decode(tree.rawPath("in/" + existing)));
        issue.info.target = issue.info.existingTarget.path;
        // Overwrite as the previous answer would normally make Overwrite the default. A Skip after
        // Enter can then only come from the names looking alike.
        issue.solution = OB::Solution::Overwrite;
        OB::SingleConflictDialog dialog(&issue, nullptr);
        show(dialog);
        QStringList texts;
        for (const OB::ElidedLabel* label : dialog.findChildren<OB::ElidedLabel*>())
            texts.append(label->text());
        QVERIFY2(texts.contains(existingShown), qPrintable(texts.join(" | ")));
        QVERIFY2(texts.contains(sourceShown), qPrintable(texts.join(" | ")));
        // The label exists only for names that look alike. The last row, with two plainly
        // different names, expects none and keeps the ordinary question icon and default.
        QCOMPARE(bool(dialog.alikeLabel()), alike);
        QCOMPARE(iconOf(dialog), alike ? QStyle::SP_MessageBoxWarning : QStyle::SP_MessageBoxQuestion);
        QCOMPARE(dialog.focusWidget(), alike ? dialog.skipButton() : dialog.overwriteButton());
        act(dialog, QStringLiteral("Enter"));
        QCOMPARE(dialog.result(), int(QDialog::Accepted));
        QCOMPARE(issue.solution, alike ? OB::Solution::Skip : OB::Solution::Overwrite);
    }

    void multiConflictCounts_data()
    {
        // `total` is what a single transfer adds to the conflict count, and `row` is the line that
        // counts it, or -1 when no line of its own is expected.
        QTest::addColumn<QString>("source");
        QTest::addColumn<QString>("target");
        QTest::addColumn<int>("age");
        QTest::addColumn<int>("row");
        QTest::addColumn<int>("total");
        QTest::addColumn<bool>("warning");
        using D = MultiConflictDialog;
        QTest::newRow("folder onto file") << "dir" << "file" << 0 << int(D::FilesByFolders) << 1 << true;
        QTest::newRow("link onto file") << "file-link" << "file" << 0 << int(D::FilesBySymlinks) << 1 << true;
        QTest::newRow("file onto folder") << "file" << "dir" << 0 << int(D::FoldersByFiles) << 1 << true;
        QTest::newRow("link onto folder") << "file-link" << "dir" << 0 << int(D::FoldersBySymlinks) << 1 << true;
        QTest::newRow("file onto link") << "file" << "file-link" << 0 << int(D::SymlinksByFiles) << 1 << true;
        QTest::newRow("folder onto link") << "dir" << "dir-link" << 0 << int(D::SymlinksByFolders) << 1 << true;
        // A link onto a link counts as a conflict but belongs to none of the detailed rows, so
        // only the total shows it.
        QTest::newRow("link onto link") << "file-link" << "dir-link" << 0 << -1 << 1 << false;
        // Two folders can be merged, so they are not counted as a conflict at all.
        QTest::newRow("folder onto folder") << "dir" << "dir" << 0 << -1 << 0 << false;
        // The rows are named after the existing file: a source five seconds later makes the
        // existing one the older.
        QTest::newRow("existing file older") << "file" << "file" << 5 << int(D::Older) << 1 << false;
        QTest::newRow("existing file newer") << "file" << "file" << -5 << int(D::Newer) << 1 << true;
        QTest::newRow("same time within 2 s") << "file" << "file" << 1 << int(D::SameTime) << 1 << false;
        QTest::newRow("free target") << "file" << "" << 0 << -1 << 0 << false;
    }

    // Each case twice, so the rows show their counts.
    void multiConflictCounts()
    {
        QFETCH(QString, source);
        QFETCH(QString, target);
        QFETCH(int, age);
        QFETCH(int, row);
        QFETCH(int, total);
        QFETCH(bool, warning);
        ConflictTree tree;
        QVERIFY(tree.isValid());
        TransferInfo info = tree.transfer(source, target.isEmpty() ? QStringLiteral("file") : target, age);
        // The transfer was built against the file "file" because a path is needed. Clearing
        // existingTarget then turns it into one whose target is free.
        if (target.isEmpty())
            info.existingTarget = PathInfo();
        OB::MultiConflictIssue issue;
        issue.infos = {info, info};
        MultiConflictDialog dialog(&issue, nullptr);
        show(dialog);
        // The braces set all counts to zero, so the comparison below also catches a transfer
        // counted in a row where it does not belong.
        MultiConflictDialog::Counts expected{};
        expected[MultiConflictDialog::Total] = 2 * total;
        if (row >= 0)
            expected[row] = 2;
        QCOMPARE(MultiConflictDialog::countConflicts(issue.infos), expected);
        // The total line is shown even when it says 0, while a detailed line appears only if it
        // has something to count.
        for (int r = 0; r < MultiConflictDialog::RowCount; ++r) {
            QLabel* label = dialog.rowLabel(MultiConflictDialog::Row(r));
            QCOMPARE(label->isVisible(), r == MultiConflictDialog::Total || r == row);
        }
        QCOMPARE(dialog.rowLabel(MultiConflictDialog::Total)->text(),
                 QStringLiteral("There are %1 conflict(s):").arg(2 * total));
        if (row >= 0)
            QVERIFY(dialog.rowLabel(MultiConflictDialog::Row(row))->text().startsWith(QStringLiteral("2 ")));
        QCOMPARE(iconOf(dialog), warning ? QStyle::SP_MessageBoxWarning : QStyle::SP_MessageBoxInformation);
    }

    void multiConflictMarks_data()
    {
        QTest::addColumn<QString>("action");
        QTest::addColumn<bool>("accepted");
        QTest::addColumn<QString>("marks");
        // Older file, newer file, link onto file, file onto link, folder onto
        // file, folder onto folder.
        QTest::newRow("Overwrite all") << "Overwrite all" << true << "oooo--";
        // The fifth transfer, a folder onto a file, stays unmarked under each answer, as does the
        // folder onto a folder. Neither is settled by an answer given for all.
        QTest::newRow("Keep existing") << "Keep existing" << true << "ssss--";
        // Files by their times when each is written, links kept.
        QTest::newRow("Overwrite older") << "Overwrite older" << true << "nnss--";
        // Leaves the same marks as a cancel, that is none. Only the acceptance tells the task to
        // go on and ask about each conflict.
        QTest::newRow("Check individually") << "Check individually" << true << "------";
        QTest::newRow("Cancel task") << "Cancel task" << false << "------";
        QTest::newRow("Escape") << "Escape" << false << "------";
        QTest::newRow("Enter") << "Enter" << false << "------";
    }

    void multiConflictMarks()
    {
        QFETCH(QString, action);
        QFETCH(bool, accepted);
        QFETCH(QString, marks);
        ConflictTree tree;
        QVERIFY(tree.isValid());
        OB::MultiConflictIssue issue;
        // The order of this list is the order of the letters in the expected marks; adding or
        // moving a transfer means changing each row of the data slot.
        issue.infos = {
            tree.transfer(QStringLiteral("file"), QStringLiteral("file"), 10),
            tree.transfer(QStringLiteral("file"), QStringLiteral("file"), -10),
            tree.transfer(QStringLiteral("file-link"), QStringLiteral("file")),
            tree.transfer(QStringLiteral("file"), QStringLiteral("file-link")),
            tree.transfer(QStringLiteral("dir"), QStringLiteral("file")),
            tree.transfer(QStringLiteral("dir"), QStringLiteral("dir")),
        };
        // A copy taken before the dialog exists, because the dialog works on issue.infos itself
        // through the pointer.
        const TransferInfos before = issue.infos;
        MultiConflictDialog dialog(&issue, nullptr);
        show(dialog);
        QSignalSpy acceptedSpy(&dialog, &QDialog::accepted);
        act(dialog, action);
        QCOMPARE(acceptedSpy.count(), accepted ? 1 : 0);
        // Rejected is also the result a QDialog has before it is closed, so this check alone
        // cannot tell Enter from Escape. The visibility checked next does.
        QCOMPARE(dialog.result(), accepted ? int(QDialog::Accepted) : int(QDialog::Rejected));
        // No default button: Enter leaves the question open.
        QCOMPARE(dialog.isVisible(), action == QLatin1String("Enter"));
        QCOMPARE(marksOf(issue.infos), marks);
        // Marking must not touch the targets; in these tests only "Rename new" gives a transfer
        // another one.
        for (int i = 0; i < before.size(); ++i)
            QCOMPARE(issue.infos.at(i).target, before.at(i).target);
    }

    void multiConflictRenameNewSkipsTakenCloneNames()
    {
        OB::Test::TempTree tree;
        QVERIFY(tree.makeFile(QStringLiteral("src/a.txt"), "new"));
        QVERIFY(tree.makeFile(QStringLiteral("src/b.txt"), "new"));
        QVERIFY(tree.makeFile(QStringLiteral("dst/a.txt"), "old"));
        // Takes the first name a copy of a.txt would get, so the search has to move on to "a -
        // Copy (2).txt". For b.txt the first name is free.
        QVERIFY(tree.makeFile(QStringLiteral("dst/a - Copy.txt"), "old"));
        QVERIFY(tree.makeFile(QStringLiteral("dst/b.txt"), "old"));
        OB::MultiConflictIssue issue;
        for (const QString& name : {QStringLiteral("a.txt"), QStringLiteral("b.txt")}) {
            TransferInfo info;
            info.source = OB::FileSystem::getPathInfoFromStr(tree.path(QStringLiteral("src/") + name));
            info.existingTarget = OB::FileSystem::getPathInfoFromStr(tree.path(QStringLiteral("dst/") + name));
            info.target = info.existingTarget.path;
            issue.infos.append(info);
        }
        MultiConflictDialog dialog(&issue, nullptr);
        QSignalSpy acceptedSpy(&dialog, &QDialog::accepted);
        // The dialog has not been shown; the click works because its buttons are not explicitly
        // hidden.
        act(dialog, QStringLiteral("Rename new"));
        QCOMPARE(acceptedSpy.count(), 1);
        QCOMPARE(issue.infos.at(0).target.toString(), tree.path(QStringLiteral("dst/a - Copy (2).txt")));
        QCOMPARE(issue.infos.at(1).target.toString(), tree.path(QStringLiteral("dst/b - Copy.txt")));
        // Once a transfer has a free target it is no longer a conflict: existingTarget is cleared
        // and no mark is needed.
        for (const TransferInfo& info : std::as_const(issue.infos)) {
            QVERIFY(info.existingTarget.isNull());
            QCOMPARE(marksOf({info}), QStringLiteral("-"));
        }
    }

    // A name of 253 bytes gets a shortened copy's name; a name whose copy
    // names are all taken keeps its target and the mark to rename, so that
    // the task looks again when it comes to it and tells the user why.
    void multiConflictRenameNewOfLongAndCrowdedNames()
    {
        OB::Test::TempTree tree;
        // The character takes three bytes in UTF-8, so the name has 83 * 3 + 4 = 253 bytes. Adding
        // " - Copy" would make 260, over the usual limit of 255 for a file name.
        const QString longName = QString(83, QChar(0x6587)) + QStringLiteral(".txt");
        for (const QString& name : {longName, QStringLiteral("a.txt")}) {
            QVERIFY(tree.makeFile(QStringLiteral("src/") + name, "new"));
            QVERIFY(tree.makeFile(QStringLiteral("dst/") + name, "old"));
        }
        QVERIFY(tree.makeFile(QStringLiteral("dst/a - Copy.txt")));
        // Together with "a - Copy.txt" this occupies every name the search may try, from the plain
        // one to number maxTries. Following the constant keeps the test valid if the limit
        // changes.
        for (int n = 2; n <= OB::ClonedPaths::maxTries; ++n)
            QVERIFY(tree.makeFile(QStringLiteral("dst/a - Copy (%1).txt").arg(n)));
        OB::MultiConflictIssue issue;
        for (const QString& name : {longName, QStringLiteral("a.txt")}) {
            TransferInfo info;
            info.source = OB::FileSystem::getPathInfoFromStr(tree.path(QStringLiteral("src/") + name));
            info.existingTarget = OB::FileSystem::getPathInfoFromStr(tree.path(QStringLiteral("dst/") + name));
            info.target = info.existingTarget.path;
            issue.infos.append(info);
        }
        MultiConflictDialog dialog(&issue, nullptr);
        // Calls the method directly, without showing the dialog or looking for the button; the
        // result must still be Accepted.
        dialog.renameNew();
        QCOMPARE(dialog.result(), int(QDialog::Accepted));
        const QString copy = issue.infos.at(0).target.name();
        QVERIFY2(copy.endsWith(QStringLiteral(" - Copy.txt")), qPrintable(copy));
        QVERIFY(OB::FileNameCodec::encode(copy).size() <= 255);
        // What stands before the suffix has to be an unbroken beginning of the old name, so no
        // character may be cut in half. The suffix takes 11 bytes, which leaves room for at most
        // 81 of the 83 characters: 243 + 11 = 254.
        QVERIFY(longName.startsWith(copy.chopped(QStringLiteral(" - Copy.txt").size())));
        QVERIFY(issue.infos.at(0).existingTarget.isNull());
        // The crowded name stays a conflict: its target and existingTarget are unchanged, and only
        // the rename flag records the answer.
        QCOMPARE(issue.infos.at(1).target.toString(), tree.path(QStringLiteral("dst/a.txt")));
        QVERIFY(!issue.infos.at(1).existingTarget.isNull());
        QVERIFY(issue.infos.at(1).rename);
    }

    // A renamed folder takes all its content along, wherever the content
    // stands in the list; left behind, it would land in the existing folder.
    void multiConflictRenameNewMovesTheWholeFolder()
    {
        OB::Test::TempTree tree;
        for (const QString& side : {QStringLiteral("src"), QStringLiteral("dst")}) {
            QVERIFY(tree.makeFile(side + QStringLiteral("/d/x"), side.toUtf8()));
            QVERIFY(tree.makeFile(side + QStringLiteral("/d/z"), side.toUtf8()));
            QVERIFY(tree.makeFile(side + QStringLiteral("/y"), side.toUtf8()));
        }
        const auto transfer = [&](const QString& rel) {
            TransferInfo info;
            info.source = OB::FileSystem::getPathInfoFromStr(tree.path(QStringLiteral("src/") + rel));
            info.existingTarget = OB::FileSystem::getPathInfoFromStr(tree.path(QStringLiteral("dst/") + rel));
            info.target = info.existingTarget.path;
            return info;
        };
        OB::MultiConflictIssue issue;
        // The unrelated "y" stands between the two children of "d", so code that looked only at
        // the entries directly after the folder would miss d/z.
        issue.infos = {transfer(QStringLiteral("d")), transfer(QStringLiteral("d/x")), transfer(QStringLiteral("y")),
                       transfer(QStringLiteral("d/z"))};
        // The folder's target has to be a directory path, since the paths of its content are to be
        // moved below it.
        QVERIFY(issue.infos.at(0).target.isDir());
        MultiConflictDialog dialog(&issue, nullptr);
        dialog.renameNew();
        QCOMPARE(dialog.result(), int(QDialog::Accepted));
        QStringList targets;
        for (const TransferInfo& info : std::as_const(issue.infos)) {
            targets << QDir(tree.root()).relativeFilePath(info.target.toString());
            QVERIFY(info.existingTarget.isNull());
        }
        // The children follow the folder and keep their own names: d/x becomes "d - Copy/x" and
        // not "d - Copy/x - Copy". Only "d" and "y" get a new name themselves.
        QCOMPARE(targets, (QStringList{QStringLiteral("dst/d - Copy"), QStringLiteral("dst/d - Copy/x"),
                                       QStringLiteral("dst/y - Copy"), QStringLiteral("dst/d - Copy/z")}));
    }

    void multiConflictFocusWalk_data()
    {
        // The buttons form two rows of three, numbered 0 1 2 above 3 4 5. `walk` lists where the
        // focus goes, starting from button 0, with one press per entry.
        QTest::addColumn<bool>("mirrored");
        QTest::addColumn<int>("key");
        QTest::addColumn<QList<int>>("walk");
        QTest::newRow("Right") << false << int(Qt::Key_Right) << QList<int>{1, 2, 3, 4, 5, 0};
        QTest::newRow("Left") << false << int(Qt::Key_Left) << QList<int>{5, 4, 3, 2, 1, 0};
        // Down goes through the columns in turn: 0, 3, then 1, 4, then 2, 5 and back to 0. Up
        // takes the same way in reverse.
        QTest::newRow("Down") << false << int(Qt::Key_Down) << QList<int>{3, 1, 4, 2, 5, 0};
        QTest::newRow("Up") << false << int(Qt::Key_Up) << QList<int>{5, 2, 4, 1, 3, 0};
        // Mirrored, the rows are drawn as 2 1 0 above 5 4 3. Button 0 is then at the right end of
        // its row, so Right wraps to 5, the left end of the lower row.
        QTest::newRow("mirrored Right") << true << int(Qt::Key_Right) << QList<int>{5, 4, 3, 2, 1, 0};
        QTest::newRow("mirrored Left") << true << int(Qt::Key_Left) << QList<int>{1, 2, 3, 4, 5, 0};
        QTest::newRow("mirrored Down") << true << int(Qt::Key_Down) << QList<int>{3, 1, 4, 2, 5, 0};
        QTest::newRow("mirrored Up") << true << int(Qt::Key_Up) << QList<int>{5, 2, 4, 1, 3, 0};
    }

    void multiConflictFocusWalk()
    {
        QFETCH(bool, mirrored);
        QFETCH(int, key);
        QFETCH(QList<int>, walk);
        // Created before the dialog, so that the button order is in place when the dialog lays out
        // its grid, and as an earlier local it also outlives the dialog.
        OB::Test::ScopedButtonOrder order(mirrored ? QDialogButtonBox::MacLayout : QDialogButtonBox::WinLayout);
        OB::MultiConflictIssue issue;
        MultiConflictDialog dialog(&issue, nullptr);
        show(dialog);
        // The first and last columns change places; the walk follows the drawing.
        QCOMPARE(dialog.button(0)->x() > dialog.button(2)->x(), mirrored);
        QCOMPARE(dialog.button(3)->x() > dialog.button(5)->x(), mirrored);
        QVERIFY(dialog.button(0)->y() < dialog.button(3)->y());
        dialog.button(0)->setFocus();
        // Each key goes to whichever button has the focus now, so one wrong step also shows in the
        // steps after it. Six presses visit all the buttons and end at button 0.
        for (int expected : std::as_const(walk)) {
            QTest::keyClick(dialog.focusWidget(), Qt::Key(key));
            QCOMPARE(dialog.focusWidget(), dialog.button(expected));
        }
        // Arrow keys must only move the focus; the dialog is still open and unanswered after the
        // walk.
        QCOMPARE(dialog.result(), int(QDialog::Rejected));
        QVERIFY(dialog.isVisible());
    }

    void dirConflict_data()
    {
        // The solutions are 0 for Merge, 1 for Replace, 2 for Rename and 3 for Skip. The preset -1
        // remains when the question is cancelled.
        QTest::addColumn<int>("count");
        QTest::addColumn<QString>("action");
        QTest::addColumn<bool>("accepted");
        QTest::addColumn<int>("solution");
        QTest::newRow("Merge") << 2 << "Merge" << true << 0;
        QTest::newRow("Rename") << 2 << "Rename" << true << 2;
        QTest::newRow("Replace") << 2 << "Replace" << true << 1;
        QTest::newRow("Skip") << 2 << "Skip" << true << 3;
        QTest::newRow("Enter merges") << 1 << "Enter" << true << 0;
        QTest::newRow("Cancel task writes nothing") << 1 << "Cancel task" << false << -1;
        QTest::newRow("Escape writes nothing") << 3 << "Escape" << false << -1;
    }

    void dirConflict()
    {
        QFETCH(int, count);
        QFETCH(QString, action);
        QFETCH(bool, accepted);
        QFETCH(int, solution);
        OB::DirConflictIssue issue;
        issue.dirCount = count;
        // 0 already means Merge, so the field starts at -1; otherwise a cancelled dialog could not
        // be told from one that wrote Merge.
        issue.solution = -1;
        OB::DirConflictDialog dialog(&issue, nullptr);
        QCOMPARE(iconOf(dialog), QStyle::SP_MessageBoxInformation);
        show(dialog);
        QVERIFY(dialog.mergeButton()->isDefault());
        QCOMPARE(dialog.focusWidget(), dialog.mergeButton());
        bool counted = false;
        for (QLabel* label : dialog.findChildren<QLabel*>())
            counted = counted || label->text() == QStringLiteral("%1 target folder(s) already exist.").arg(count);
        QVERIFY(counted);
        QSignalSpy acceptedSpy(&dialog, &QDialog::accepted);
        act(dialog, action);
        QCOMPARE(acceptedSpy.count(), accepted ? 1 : 0);
        QCOMPARE(dialog.result(), accepted ? int(QDialog::Accepted) : int(QDialog::Rejected));
        QCOMPARE(issue.solution, solution);
    }

    void looksRight_data()
    {
        // The look columns are added first because newLookRow() fills them before the kind and the
        // direction are streamed in. Six kinds in three looks and one right-to-left row make 19
        // rows.
        OB::Test::addLookColumns();
        QTest::addColumn<QString>("kind");
        QTest::addColumn<bool>("rightToLeft");
        const OB::Test::Look looks[] = {OB::Test::plainLook, OB::Test::twentyPointLook, OB::Test::scaledLook};
        for (const char* kind : {"job", "readonly", "single", "lookalike", "multi", "dir"}) {
            for (const OB::Test::Look& look : looks)
                OB::Test::newLookRow(QStringLiteral("%1, %2").arg(QLatin1String(kind), QLatin1String(look.tag)), look)
                    << QString::fromLatin1(kind) << false;
        }
        OB::Test::newLookRow(QStringLiteral("multi, right to left"), OB::Test::plainLook) << QStringLiteral("multi") << true;
    }

    void looksRight()
    {
        QFETCH(QString, kind);
        QFETCH(bool, rightToLeft);
        OB_TAKE_LOOK();
        if (rightToLeft)
            QApplication::setLayoutDirection(Qt::RightToLeft);
        // The layout direction belongs to the whole application. The guard resets it even when a
        // failing check returns early, which keeps the rows and tests that follow left to right.
        const auto restore = qScopeGuard([] { QApplication::setLayoutDirection(Qt::LeftToRight); });

        ConflictTree tree;
        QVERIFY(tree.isValid());
        // The issues of all kinds are filled in although a row uses only one. They are declared
        // before the dialog pointer, so they are destroyed after the dialog that points to them.
        OB::JobIssue job;
        job.message = QStringLiteral("Cannot open <file> for reading.");
        job.addDetail(OB::Path::fromString(tree.tree().path(QStringLiteral("src/file")), false));
        OB::DeleteReadOnlyIssue readOnly;
        OB::SingleConflictIssue single;
        // A source ten seconds older brings the caution, and the check box is allowed as well, so
        // the picture covers the dialog with its optional parts.
        single.info = tree.transfer(QStringLiteral("file"), QStringLiteral("file"), -10);
        single.allowApplyToAll = true;
        OB::SingleConflictIssue lookalike;
        // The name ends in a blank and differs from dst/file in nothing else, which makes the two
        // look alike.
        QVERIFY(tree.tree().makeFile(QStringLiteral("dst/file "), "abc"));
        lookalike.info = single.info;
        lookalike.info.source = tree.info(QStringLiteral("dst"), QStringLiteral("file "));
        OB::MultiConflictIssue multi;
        multi.infos = {tree.transfer(QStringLiteral("file"), QStringLiteral("file"), 10),
                       tree.transfer(QStringLiteral("file"), QStringLiteral("file"), -10),
                       tree.transfer(QStringLiteral("dir"), QStringLiteral("file"))};
        OB::DirConflictIssue dirs;
        dirs.dirCount = 2;
        std::unique_ptr<QDialog> dialog;
        if (kind == QLatin1String("job"))
            dialog = std::make_unique<OB::JobIssueDialog>(&job, nullptr);
        else if (kind == QLatin1String("readonly"))
            dialog = std::make_unique<OB::DeleteReadOnlyIssueDialog>(
                &readOnly, OB::Path::fromString(tree.tree().path(QStringLiteral("dst/file")), false), nullptr);
        else if (kind == QLatin1String("single"))
            dialog = std::make_unique<OB::SingleConflictDialog>(&single, nullptr);
        else if (kind == QLatin1String("lookalike"))
            dialog = std::make_unique<OB::SingleConflictDialog>(&lookalike, nullptr);
        else if (kind == QLatin1String("multi"))
            dialog = std::make_unique<MultiConflictDialog>(&multi, nullptr);
        else
            dialog = std::make_unique<OB::DirConflictDialog>(&dirs, nullptr);
        dialog->setWindowTitle(QStringLiteral("Copy"));
        show(*dialog);
        // Pending layout requests are handled now, so the picture and the positions measured below
        // show the final arrangement.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
        const QPixmap picture = dialog->grab();
        QCOMPARE(picture.devicePixelRatio(), look.scale);
        QVERIFY(OB::Test::keepGrab(picture, kind + QLatin1String(rightToLeft ? "-rtl" : ""), look));

        // Every button inside the window, wide enough for its text with room
        // to its edges as drawn, all of one width.
        const QFontMetrics metrics(dialog->font());
        const QImage image = picture.toImage();
        // The room wanted at either side is a third of the font's height, turned into device
        // pixels. The division is between integers: a height of 20 at a scale of 1.5 gives 6 * 1.5
        // = 9.
        const int room = int(metrics.height() / 3 * look.scale);
        int width = -1;
        for (OB::PushButton* button : dialog->findChildren<OB::PushButton*>()) {
            // Buttons inside another child widget are left out, as they need not share the common
            // width.
            if (!button->isVisible() || button->parentWidget() != dialog.get())
                continue;
            const QRect area(button->mapTo(dialog.get(), QPoint()), button->size());
            QVERIFY2(dialog->rect().contains(area), qPrintable(button->text()));
            QVERIFY2(button->width() >= metrics.horizontalAdvance(button->text()), qPrintable(button->text()));
            // Widget geometry is in logical pixels but the image is in device pixels. A button of
            // 80 by 24 at (10, 20) covers 160 by 48 at (20, 40) when the scale is 2.
            const QRect drawn((QPointF(area.topLeft()) * look.scale).toPoint(), area.size() * look.scale);
            // Three logical pixels at each side are skipped, scaled like the rest, so that a dark
            // outline or focus frame is not measured as text.
            const QPair<int, int> gaps = textGaps(image, drawn, int(3 * look.scale));
            QVERIFY2(gaps.first >= room && gaps.second >= room,
                     qPrintable(QStringLiteral("%1: %2 and %3 pixels to the edges, %4 wanted")
                                    .arg(button->text())
                                    .arg(gaps.first)
                                    .arg(gaps.second)
                                    .arg(room)));
            // The first button that is measured sets the width, and the others must match it
            // exactly.
            if (width < 0)
                width = button->width();
            QCOMPARE(button->width(), width);
        }
        for (QLabel* label : dialog->findChildren<QLabel*>()) {
            // Labels are mapped through their parents to the dialog's coordinates, so nested ones
            // are checked for being cut off as well.
            if (label->isVisible())
                QVERIFY(dialog->rect().contains(QRect(label->mapTo(dialog.get(), QPoint()), label->size())));
        }
    }
};

OB_GUI_TEST_MAIN(TestIssueDialogs)

#include "tst_issuedialogs.moc"
