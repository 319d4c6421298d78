/*
 * Checks the dialog that clears the history lists: which boxes it offers, that OK clears just the
 * checked lists in memory and on disk, and that Cancel, Escape and closing change nothing.
 * initFunction() starts a session with one entry in each list except ItemsUsed, so a cleared list
 * can be told from a kept one. The tests reach the widgets through rows() and button() and read
 * the lists back with historyPaths().
 */
#include "core/tasks/coreobjects.h"
#include "gui/foundation/checkbox.h"
#include "gui/foundation/formwidget.h"
#include "gui/foundation/pushbutton.h"
#include "gui/preferences/clearhistorydialog.h"

#include "guitestmain.h"
#include "historytesting.h"
#include "looktest.h"
#include "temptree.h"

#include <QAbstractButton>
#include <QFormLayout>
#include <QLabel>
#include <QSignalSpy>

using OB::ClearHistoryDialog;
using OB::History;
using OB::Test::HistoryEntry;

namespace {

// The form's boxes in row order, each with its label.
QList<std::pair<QString, OB::CheckBox*>> rows(const ClearHistoryDialog& dialog)
{
    // itemAt() gives null for a role without an item, so each row needs both a label and a field.
    // A field that is not an OB::CheckBox comes back as a null box.
    QList<std::pair<QString, OB::CheckBox*>> result;
    const QFormLayout* form = dialog.findChild<OB::FormWidget*>()->layout();
    for (int row = 0; row < form->rowCount(); ++row) {
        auto* label = qobject_cast<QLabel*>(form->itemAt(row, QFormLayout::LabelRole)->widget());
        auto* box = qobject_cast<OB::CheckBox*>(form->itemAt(row, QFormLayout::FieldRole)->widget());
        result.append({label ? label->text() : QString(), box});
    }
    return result;
}

// Gives the first button with exactly this text, or null. Most callers use the result at once, so
// the texts they pass must match the dialog's.
QAbstractButton* button(const ClearHistoryDialog& dialog, const QString& text)
{
    for (QAbstractButton* candidate : dialog.findChildren<QAbstractButton*>())
        if (candidate->text() == text)
            return candidate;
    return nullptr;
}

// Kept in row order, since the comparison with the form depends on it. The "none checked" case
// also uses it as the boxes to click, so it has to name every row.
const QStringList labels = {"Used folders", "Run programs", "Opened files", "Edited files", "Viewed files"};

}

class TestClearHistoryDialog : public OB::Test::GuiTest
{
    Q_OBJECT

private:
    std::unique_ptr<OB::Test::TempTree> m_tree;

    // Every list holds the tree's folder or a file of it.
    QList<HistoryEntry> everyList() const
    {
        const QDateTime time(QDate(2026, 2, 1), QTime(12, 0));
        QList<HistoryEntry> entries;
        for (int type = 0; type < History::typeCount; ++type) {
            if (type == History::ItemsUsed)
                continue;
            // Folder lists get the root with a trailing slash, file lists get f.txt, so the
            // expected entry follows from the type alone.
            const bool folder = type == History::DirsUsed || type == History::DirsVisited;
            entries.append({History::Type(type), folder ? m_tree->root() + QLatin1Char('/') : m_tree->path("f.txt"),
                            time});
        }
        return entries;
    }

protected:
    void initFunction() override
    {
        // Comes first because everyList() takes its paths from the tree. late.txt is in no list
        // yet; a test adds it while the dialog is open.
        m_tree = std::make_unique<OB::Test::TempTree>();
        QVERIFY(m_tree->makeFile(QStringLiteral("f.txt"), "x"));
        QVERIFY(m_tree->makeFile(QStringLiteral("late.txt"), "x"));
        QVERIFY(OB::Test::restartWithHistory(session(), everyList()));
    }

    void cleanupFunction() override
    {
        m_tree.reset();
    }

private slots:
    void opensWithEveryBoxChecked()
    {
        ClearHistoryDialog dialog(nullptr);
        QCOMPARE(dialog.windowTitle(), QStringLiteral("Clear history"));
        dialog.show();
        // The button widths compared below are settled by the layout, so the dialog has to be on
        // screen first.
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
        QStringList shown;
        for (const auto& [label, box] : rows(dialog)) {
            shown.append(label);
            QVERIFY(box->isChecked());
        }
        QCOMPARE(shown, labels);
        QVERIFY(button(dialog, QStringLiteral("OK")));
        QCOMPARE(button(dialog, QStringLiteral("OK"))->width(), button(dialog, QStringLiteral("Cancel"))->width());
    }

    void okClearsExactlyTheCheckedLists_data()
    {
        QTest::addColumn<QStringList>("unchecked");
        QTest::addColumn<QList<int>>("kept");
        // Used items are never recorded; visited folders are never offered.
        QTest::newRow("all checked") << QStringList{} << QList<int>{History::DirsVisited};
        QTest::newRow("none checked") << labels
                                      << QList<int>{History::DirsUsed, History::ProgramsRun, History::FilesOpened,
                                                    History::FilesEdited, History::FilesViewed, History::DirsVisited};
        // One unchecked box keeps two lists, its own and the visited folders, which no box can
        // clear. The other four must come out empty.
        QTest::newRow("folders kept") << QStringList{"Used folders"}
                                      << QList<int>{History::DirsUsed, History::DirsVisited};
        QTest::newRow("opened and viewed kept")
            << QStringList{"Opened files", "Viewed files"}
            << QList<int>{History::FilesOpened, History::FilesViewed, History::DirsVisited};
        QTest::newRow("edited kept") << QStringList{"Edited files"}
                                     << QList<int>{History::FilesEdited, History::DirsVisited};
        QTest::newRow("run kept") << QStringList{"Run programs"}
                                  << QList<int>{History::ProgramsRun, History::DirsVisited};
    }

    void okClearsExactlyTheCheckedLists()
    {
        QFETCH(QStringList, unchecked);
        QFETCH(QList<int>, kept);
        ClearHistoryDialog dialog(nullptr);
        dialog.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
        // The boxes start checked, so one click unchecks.
        for (const auto& [label, box] : rows(dialog))
            if (unchecked.contains(label))
                box->click();
        // A use recorded while the dialog is open goes with its list.
        OB::CoreObjects::history()->addPath(OB::Path(m_tree->path("late.txt")), History::FilesOpened);
        // late.txt is added in every run but may remain only when the opened files are kept. OK
        // must therefore clear the list as it is then, not as it was when the dialog opened.
        const bool openedKept = kept.contains(History::FilesOpened);
        QSignalSpy accepted(&dialog, &QDialog::accepted);
        button(dialog, QStringLiteral("OK"))->click();
        QCOMPARE(accepted.count(), 1);
        QVERIFY(!dialog.isVisible());

        // The expected paths go through OB::Path, like the added one, so that both sides are
        // spelled alike.
        const QString folder = OB::Path(m_tree->root() + QLatin1Char('/')).toString();
        const QString file = OB::Path(m_tree->path("f.txt")).toString();
        for (int type = 0; type < History::typeCount; ++type) {
            if (type == History::ItemsUsed)
                continue;
            QStringList expected;
            if (kept.contains(type))
                expected = {type == History::DirsUsed || type == History::DirsVisited ? folder : file};
            // The newest entry comes first: a kept list reads late.txt, then f.txt.
            if (type == History::FilesOpened && openedKept)
                expected.prepend(OB::Path(m_tree->path("late.txt")).toString());
            QCOMPARE(OB::Test::historyPaths(History::Type(type)), expected);
            // A cleared list is gone from its file at once, not only when the
            // program ends in order.
            if (!kept.contains(type)) {
                // A missing file and an empty one both count as cleared; one that exists but
                // cannot be opened fails the check.
                QFile stored(History::filePath(History::Type(type)));
                QVERIFY(!stored.exists() || (stored.open(QIODevice::ReadOnly) && stored.readAll().isEmpty()));
            }
        }
        // And so the next start reads them.
        const QList<QStringList> before = [] {
            QList<QStringList> lists;
            for (int type = 0; type < History::typeCount; ++type)
                lists.append(OB::Test::historyPaths(History::Type(type)));
            return lists;
        }();
        // Equal lists after the restart mean that cleared ones do not come back and that kept
        // ones, late.txt included, were saved.
        session().restart();
        for (int type = 0; type < History::typeCount; ++type)
            QCOMPARE(OB::Test::historyPaths(History::Type(type)), before.at(type));
    }

    void cancelEscapeAndCloseChangeNothing_data()
    {
        QTest::addColumn<QString>("how");
        QTest::newRow("Cancel") << "Cancel";
        QTest::newRow("Escape") << "Escape";
        QTest::newRow("close") << "close";
    }

    void cancelEscapeAndCloseChangeNothing()
    {
        QFETCH(QString, how);
        ClearHistoryDialog dialog(nullptr);
        dialog.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
        // The dialog ends up hidden after OK as well, so only this signal tells a confirmed dialog
        // from a dismissed one.
        QSignalSpy accepted(&dialog, &QDialog::accepted);
        if (how == QLatin1String("Cancel"))
            button(dialog, QStringLiteral("Cancel"))->click();
        else if (how == QLatin1String("Escape"))
            QTest::keyClick(&dialog, Qt::Key_Escape);
        else
            dialog.close();
        QVERIFY(!dialog.isVisible());
        QCOMPARE(accepted.count(), 0);
        // This is the state from initFunction(): one entry in each list and none in ItemsUsed.
        for (int type = 0; type < History::typeCount; ++type)
            QCOMPARE(int(OB::Test::historyPaths(History::Type(type)).size()), type == History::ItemsUsed ? 0 : 1);
    }

    void looksRight_data()
    {
        OB::Test::addLookRows({OB::Test::plainLook, OB::Test::twentyPointLook, OB::Test::scaledLook});
    }

    void looksRight()
    {
        OB_TAKE_LOOK();
        ClearHistoryDialog dialog(nullptr);
        dialog.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
        // Pending layout requests are delivered before the grab, so the picture shows the final
        // sizes.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
        const QPixmap picture = dialog.grab();
        // The picture has to carry the scale of the look, or the scaled case would not have been
        // drawn at its own pixel density.
        QCOMPARE(picture.devicePixelRatio(), look.scale);
        QVERIFY(OB::Test::keepGrab(picture, QStringLiteral("clearhistorydialog"), look));
        QCOMPARE(OB::Test::widgetsOutside(dialog), QStringList());
    }
};

OB_GUI_TEST_MAIN(TestClearHistoryDialog)

#include "tst_clearhistorydialog.moc"
