/*
 * Checks the dialog that shows one pair of files and offers to copy, move or delete either side. A
 * test makes real files below left/ and right/, builds the entry for the pair and opens the dialog
 * on it. Sides, buttons and notes are found through the dialog's child widgets. Actions really
 * run: the test clicks, waits until the controller at work is gone, then compares the disk, the
 * notes and the reported entry with what it expects.
 */
#include "gui/tools/comparefilesdialog.h"

#include "core/paths/filesystem.h"
#include "core/paths/path.h"
#include "gui/foundation/multilinelabel.h"
#include "gui/foundation/pushbutton.h"
#include "gui/tasks/iteminfowidget.h"
#include "gui/tools/synchronizefolderscontroller.h"

#include "guitestmain.h"
#include "looktest.h"
#include "smallvolume.h"
#include "treeguitest.h"

#include <QFileInfo>
#include <QPointer>
#include <QSignalSpy>

#include <memory>

using OB::CompareFilesDialog;
using OB::CompareFilterFlag;
using OB::Path;
using OB::PathInfo;
using OB::SynchronizeFoldersEntry;

namespace {

// The dialog must keep these two object names, since the helpers below reach buttons and notes
// through them. The side is looked up at each call, so no pointer is held across an action that
// rebuilds it.
QWidget* side(const CompareFilesDialog& dialog, bool left)
{
    return dialog.findChild<QWidget*>(left ? QStringLiteral("leftSide") : QStringLiteral("rightSide"));
}

QList<OB::PushButton*> buttons(const CompareFilesDialog& dialog, bool left)
{
    return side(dialog, left)->findChildren<OB::PushButton*>();
}

// The texts come in the order of the child widgets, so the expected lists also fix the order of
// the buttons.
QStringList buttonTexts(const CompareFilesDialog& dialog, bool left)
{
    QStringList texts;
    for (const OB::PushButton* button : buttons(dialog, left))
        texts.append(button->text());
    return texts;
}

// The note of a missing side, or empty when the side shows an item.
QString note(const CompareFilesDialog& dialog, bool left)
{
    // Only a missing or unread side is expected to hold such a label; a side that shows an item
    // has none and gives an empty text.
    const auto* label = side(dialog, left)->findChild<OB::MultilineLabel*>();
    return label ? label->text() : QString();
}

void click(const CompareFilesDialog& dialog, bool left, const QString& text)
{
    for (OB::PushButton* button : buttons(dialog, left)) {
        if (button->text() == text) {
            // Returns straight after the click, because the action may rebuild the side and delete
            // the other buttons in the list.
            button->click();
            return;
        }
    }
    // QFAIL marks the test as failed but leaves only this helper; the caller goes on with its next
    // line.
    QFAIL(qPrintable(QStringLiteral("no button %1").arg(text)));
}

// The controller lives as a child of the dialog while an action runs, and its absence counts as
// the end. Call this after the click: with no controller started yet it returns true at once. It
// gives up after 20 seconds.
bool waitUntilSynchronized(const CompareFilesDialog& dialog)
{
    return QTest::qWaitFor([&dialog] { return !dialog.findChild<OB::SynchronizeFoldersController*>(); }, 20000);
}

}

class TestCompareFilesDialog : public OB::Test::TreeGuiTest
{
    Q_OBJECT

    void initFunction() override
    {
        // Has to come first, as the two folders are made in the tree that the base class provides.
        TreeGuiTest::initFunction();
        QVERIFY(m_tree->makeDir(QStringLiteral("left")));
        QVERIFY(m_tree->makeDir(QStringLiteral("right")));
    }

    PathInfo info(const QString& root, const QString& rel, bool isDir = false) const
    {
        return OB::FileSystem::getPathInfo(Path::fromString(root + QLatin1Char('/') + rel, isDir));
    }

    // The pair of `name` below left/ and right/ as the comparison gives it.
    SynchronizeFoldersEntry pair(const QString& name, CompareFilterFlag state) const
    {
        // The files must be on disk before this is called. A side without its file keeps an empty
        // PathInfo, and the stamps are taken at this moment. The state is the caller's word and is
        // not checked against the files.
        SynchronizeFoldersEntry entry;
        // An arbitrary position in a larger list; the report after an action must carry the same
        // 3.
        entry.index = 3;
        entry.relativePath = name;
        if (m_tree->exists(QStringLiteral("left/") + name))
            entry.left = info(m_tree->path(QStringLiteral("left")), name);
        if (m_tree->exists(QStringLiteral("right/") + name))
            entry.right = info(m_tree->path(QStringLiteral("right")), name);
        entry.leftStamp = OB::FileSystem::stamp(entry.left.path);
        entry.rightStamp = OB::FileSystem::stamp(entry.right.path);
        entry.state = state;
        return entry;
    }

    PathInfo base(const QString& side) const { return info(m_tree->root(), side, true); }

private slots:
    void missingSideShowsANoteAndNoButtons_data()
    {
        QTest::addColumn<bool>("leftPresent");
        QTest::newRow("only right") << false;
        QTest::newRow("only left") << true;
    }

    void missingSideShowsANoteAndNoButtons()
    {
        QFETCH(bool, leftPresent);
        QVERIFY(m_tree->makeFile(leftPresent ? QStringLiteral("left/a.txt") : QStringLiteral("right/a.txt"), "a"));
        const SynchronizeFoldersEntry entry =
            pair(QStringLiteral("a.txt"), leftPresent ? CompareFilterFlag::OnlyLeft : CompareFilterFlag::OnlyRight);
        CompareFilesDialog dialog(base(QStringLiteral("left")), base(QStringLiteral("right")), entry, nullptr);
        QCOMPARE(dialog.windowTitle(), QStringLiteral("Compare files"));
        // Each row looks at both sides: the one without the file must show the note and no
        // buttons, the other the item, its three buttons and no note.
        const bool missingLeft = !leftPresent;
        QCOMPARE(note(dialog, missingLeft),
                 missingLeft ? QStringLiteral("No file in the left folder.") : QStringLiteral("No file in the right folder."));
        QVERIFY(buttons(dialog, missingLeft).isEmpty());
        QVERIFY(note(dialog, leftPresent).isEmpty());
        QCOMPARE(buttonTexts(dialog, leftPresent), leftPresent
                                                      ? (QStringList{"Copy to right", "Move to right", "Delete"})
                                                      : (QStringList{"Copy to left", "Move to left", "Delete"}));
        QVERIFY(side(dialog, leftPresent)->findChild<OB::ItemInfoWidget*>());
    }

    // A pair in a folder that one side could not read offers nothing to do:
    // the side not read says so, the other shows its item alone.
    void pairNotReadOffersNothing_data()
    {
        QTest::addColumn<bool>("leftPresent");
        QTest::newRow("left not read") << false;
        QTest::newRow("right not read") << true;
    }

    void pairNotReadOffersNothing()
    {
        QFETCH(bool, leftPresent);
        QVERIFY(m_tree->makeFile(leftPresent ? QStringLiteral("left/a.txt") : QStringLiteral("right/a.txt"), "a"));
        // The disk looks just as it does for a missing file; only the state NotRead tells the
        // dialog that the other side is unknown rather than empty.
        const SynchronizeFoldersEntry entry = pair(QStringLiteral("a.txt"), CompareFilterFlag::NotRead);
        CompareFilesDialog dialog(base(QStringLiteral("left")), base(QStringLiteral("right")), entry, nullptr);
        const bool unreadLeft = !leftPresent;
        QCOMPARE(note(dialog, unreadLeft), unreadLeft ? QStringLiteral("The left folder could not be read here.")
                                                      : QStringLiteral("The right folder could not be read here."));
        QVERIFY(buttons(dialog, unreadLeft).isEmpty());
        // Here even the side that has its file gets no buttons, unlike a pair with one side
        // missing.
        QVERIFY(buttons(dialog, leftPresent).isEmpty());
        QVERIFY(side(dialog, leftPresent)->findChild<OB::ItemInfoWidget*>());
    }

    void sideButtonsShareTheWidestWidth()
    {
        QVERIFY(m_tree->makeFile(QStringLiteral("left/a.txt"), "a"));
        QVERIFY(m_tree->makeFile(QStringLiteral("right/a.txt"), "b"));
        CompareFilesDialog dialog(base(QStringLiteral("left")), base(QStringLiteral("right")),
                                  pair(QStringLiteral("a.txt"), CompareFilterFlag::Different), nullptr);
        // Widths are settled only once the window is shown and laid out.
        dialog.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
        const QList<OB::PushButton*> all = buttons(dialog, true) + buttons(dialog, false);
        // Three buttons on each of the two sides.
        QCOMPARE(all.size(), 6);
        for (const OB::PushButton* button : all)
            QCOMPARE(button->width(), all.first()->width());
        // Both halves stay equally wide whatever the dialog's width.
        for (int width : {dialog.width(), dialog.width() + 301}) {
            dialog.resize(width, dialog.height());
            // Delivers the waiting layout requests now, so that the widths compared belong to the
            // new size.
            QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
            QTRY_COMPARE(side(dialog, true)->width(), side(dialog, false)->width());
        }
    }

    void actionRebuildsTheSidesItChanged_data()
    {
        QTest::addColumn<QString>("present");          // "left", "right" or "both"
        QTest::addColumn<bool>("leftButton");
        QTest::addColumn<QString>("button");
        QTest::addColumn<QStringList>("leftAfter");    // files in left/ afterwards
        QTest::addColumn<QStringList>("rightAfter");
        QTest::addColumn<QString>("leftNote");         // the left side's note afterwards
        QTest::addColumn<QString>("rightNote");
        // The number of a CompareFilterFlag: 1 is Equal, 16 OnlyRight and 32 OnlyLeft.
        QTest::addColumn<int>("state");                // the state reported
        const QString noLeft = QStringLiteral("No file in the left folder.");
        const QString noRight = QStringLiteral("No file in the right folder.");
        const QStringList a{"a.txt"};
        // With both files there at first, deleting the left one leaves a pair that exists only on
        // the right, hence 16.
        QTest::newRow("delete left") << "both" << true << "Delete" << QStringList() << a << noLeft << QString() << 16;
        QTest::newRow("delete right") << "both" << false << "Delete" << a << QStringList() << QString() << noRight
                                      << 32;
        // A copy onto the missing side leaves the file on both, so neither side has a note and the
        // state becomes 1.
        QTest::newRow("copy to right") << "left" << true << "Copy to right" << a << a << QString() << QString() << 1;
        QTest::newRow("copy to left") << "right" << false << "Copy to left" << a << a << QString() << QString() << 1;
        // A move changes both sides: the side moved from offers nothing more.
        QTest::newRow("move to right") << "left" << true << "Move to right" << QStringList() << a << noLeft
                                       << QString() << 16;
        // This move meets a file of the same name on the left; afterwards a.txt is there on the
        // left only.
        QTest::newRow("move to left") << "both" << false << "Move to left" << a << QStringList() << QString()
                                      << noRight << 32;
    }

    void actionRebuildsTheSidesItChanged()
    {
        QFETCH(QString, present);
        QFETCH(bool, leftButton);
        QFETCH(QString, button);
        QFETCH(QStringList, leftAfter);
        QFETCH(QStringList, rightAfter);
        QFETCH(QString, leftNote);
        QFETCH(QString, rightNote);
        QFETCH(int, state);
        // The two texts differ in length, so a pair with both files really is different, as the
        // state passed below says.
        if (present != QLatin1String("right"))
            QVERIFY(m_tree->makeFile(QStringLiteral("left/a.txt"), "left side"));
        if (present != QLatin1String("left"))
            QVERIFY(m_tree->makeFile(QStringLiteral("right/a.txt"), "right"));
        // The entry has to describe the files just made, since pair() takes the state as given.
        const CompareFilterFlag before = present == QLatin1String("both") ? CompareFilterFlag::Different
                                         : present == QLatin1String("left") ? CompareFilterFlag::OnlyLeft
                                                                            : CompareFilterFlag::OnlyRight;
        CompareFilesDialog dialog(base(QStringLiteral("left")), base(QStringLiteral("right")),
                                  pair(QStringLiteral("a.txt"), before), nullptr);
        dialog.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
        // Set up before the click, so that a report sent early is counted as well.
        QSignalSpy reported(&dialog, &CompareFilesDialog::progressReported);
        click(dialog, leftButton, button);
        QVERIFY(waitUntilSynchronized(dialog));

        QCOMPARE(OB::Test::TempTree::entryNames(m_tree->path(QStringLiteral("left"))), leftAfter);
        QCOMPARE(OB::Test::TempTree::entryNames(m_tree->path(QStringLiteral("right"))), rightAfter);
        QCOMPARE(note(dialog, true), leftNote);
        QCOMPARE(note(dialog, false), rightNote);
        // One action gives one report, also for a move, which changes both sides.
        QCOMPARE(reported.count(), 1);
        const auto entries = reported.at(0).at(0).value<QList<SynchronizeFoldersEntry>>();
        QCOMPARE(entries.size(), 1);
        // The index from pair() comes back unchanged, so the report still points at the same row.
        QCOMPARE(entries.at(0).index, 3);
        QCOMPARE(int(entries.at(0).state), state);
        QCOMPARE(int(dialog.currentEntry().state), state);
        // The action that was carried out must not stay in the entry, or it would still ask to be
        // done.
        QCOMPARE(dialog.currentEntry().action, OB::SynchronizeAction::None);
    }

    void moveAcrossDrivesIsTakenOver()
    {
        // A file cannot be renamed from one file system to another, so this move becomes a copy
        // followed by a delete. The small volume is that second file system; where it cannot be
        // mounted the test is skipped.
        OB::Test::SmallVolume volume;
        if (!volume.isMounted())
            OB_SKIP_WITHOUT_MOUNT(volume.reason());
        QVERIFY(m_tree->makeFile(QStringLiteral("left/a.txt"), "moved"));
        // The root of the volume takes the place of right/ as the right folder.
        const PathInfo rightBase = OB::FileSystem::getPathInfo(Path::fromString(volume.root(), true));
        SynchronizeFoldersEntry entry = pair(QStringLiteral("a.txt"), CompareFilterFlag::OnlyLeft);
        CompareFilesDialog dialog(base(QStringLiteral("left")), rightBase, entry, nullptr);
        dialog.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
        QSignalSpy reported(&dialog, &CompareFilesDialog::progressReported);
        click(dialog, true, QStringLiteral("Move to right"));
        QVERIFY(waitUntilSynchronized(dialog));

        QVERIFY(!m_tree->exists(QStringLiteral("left/a.txt")));
        QVERIFY(QFileInfo::exists(volume.path(QStringLiteral("a.txt"))));
        // The copy and the delete come as one report of two states; the last
        // is what the disk holds, and the window must hear of it.
        QCOMPARE(reported.count(), 1);
        // After the copy alone the pair would be Equal; after the delete it is OnlyRight, and that
        // later state must win.
        QCOMPARE(dialog.currentEntry().state, CompareFilterFlag::OnlyRight);
        QVERIFY(dialog.currentEntry().left.path.isNull());
        QVERIFY(note(dialog, false).isEmpty());
        QCOMPARE(note(dialog, true), QStringLiteral("No file in the left folder."));
    }

    void looksRight_data()
    {
        OB::Test::addLookColumns();
        QTest::addColumn<bool>("bothSides");
        // Three looks, each with both files and with one, give six rows.
        for (const OB::Test::Look& look : {OB::Test::plainLook, OB::Test::twentyPointLook, OB::Test::scaledLook}) {
            OB::Test::newLookRow(QStringLiteral("both, %1").arg(look.tag), look) << true;
            OB::Test::newLookRow(QStringLiteral("one, %1").arg(look.tag), look) << false;
        }
    }

    void looksRight()
    {
        OB_TAKE_LOOK();
        QFETCH(bool, bothSides);
        QVERIFY(m_tree->makeFile(QStringLiteral("left/notes.txt"), "left side"));
        if (bothSides)
            QVERIFY(m_tree->makeFile(QStringLiteral("right/notes.txt"), "the right side"));
        // The state follows the files made above: Different for two, OnlyLeft when the right one
        // is absent.
        CompareFilesDialog dialog(base(QStringLiteral("left")), base(QStringLiteral("right")),
                                  pair(QStringLiteral("notes.txt"),
                                       bothSides ? CompareFilterFlag::Different : CompareFilterFlag::OnlyLeft),
                                  nullptr);
        dialog.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
        // Settles the layout first, so that the picture shows the final positions.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
        const QPixmap picture = dialog.grab();
        QCOMPARE(picture.devicePixelRatio(), look.scale);
        // The two cases get names of their own, so that they can be told apart among the kept
        // pictures.
        QVERIFY(OB::Test::keepGrab(picture, QStringLiteral("comparefilesdialog-%1").arg(bothSides ? "both" : "one"),
                                   look));
        // Compared as a list rather than a count, so that a failure names the widgets that stick
        // out.
        QCOMPARE(OB::Test::widgetsOutside(dialog), QStringList());
    }
};

OB_GUI_TEST_MAIN(TestCompareFilesDialog)

#include "tst_comparefilesdialog.moc"
