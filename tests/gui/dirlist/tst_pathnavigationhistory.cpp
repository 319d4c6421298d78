/*
 * Runs short scripts against a navigation history and compares the entries, the current index and
 * the folders announced through currentPathChanged. run() turns each word of a script into a
 * history call or deletes a folder on disk, so that a step can land on a folder that is gone.
 * describe() puts stored entries and signal arguments into the same text form, which lets the
 * table in steps_data() hold plain strings. Two further tests cover calls made from inside a step
 * and the order of the enable signals.
 */
#include "gui/dirlist/pathnavigationhistory.h"

#include "guitestmain.h"
#include "temptree.h"
#include "treeguitest.h"

#include <QDir>
#include <QSignalSpy>

using OB::Path;
using OB::PathNavigationHistory;

class TestPathNavigationHistory : public OB::Test::TreeGuiTest
{
    Q_OBJECT

    QString describe(const PathNavigationHistory::NavigationEntry& entry) const
    {
        // An entry for folder A reads "A", and "A:f" once item f has been recorded in it.
        QString text = entry.dir.name();
        if (!entry.itemName.isEmpty())
            text += QLatin1Char(':') + entry.itemName;
        return text;
    }

    // Steps: "+A" enters folder A; "@A:A/f" records A with the item A/f; "<" and
    // ">" step; "xB" deletes folder B.
    void run(PathNavigationHistory& history, const QString& script)
    {
        // Skipping empty parts means step.at(0) below has a character to read, even with two
        // spaces in a row.
        for (const QString& step : script.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
            const QString arg = step.mid(1);
            switch (step.at(0).toLatin1()) {
            case '+':
                history.appendDirPath(treeDir(arg));
                break;
            case '@': {
                const QStringList parts = arg.split(QLatin1Char(':'));
                history.updatePath(treeDir(parts.at(0)), Path::fromString(m_tree->path(parts.value(1)), false));
                break;
            }
            case '<':
                history.goBackward();
                break;
            case '>':
                history.goForward();
                break;
            case 'x':
                QVERIFY(QDir(m_tree->path(arg)).removeRecursively());
                break;
            default:
                QFAIL(qPrintable(step));
            }
        }
    }

    void initFunction() override
    {
        TreeGuiTest::initFunction();
        // The folders are real because the "x" step removes them from disk; the items f and g in
        // the scripts are only names here.
        for (const char* name : {"A", "B", "C", "D", "X"})
            QVERIFY(m_tree->makeDir(QLatin1String(name)));
    }

private slots:
    void steps_data()
    {
        QTest::addColumn<QString>("script");
        QTest::addColumn<QString>("entries");
        QTest::addColumn<int>("index");
        QTest::addColumn<QString>("reached");

        // With no entry there is nothing to step to and nothing to record an item in, so the index
        // stays -1.
        QTest::newRow("fresh") << "< > @A:A/f" << "" << -1 << "";
        QTest::newRow("three folders") << "+A +B +C" << "A B C" << 2 << "";
        // The two steps back announce B and A; adding D at index 0 then discards B and C.
        QTest::newRow("back twice, new folder drops the forward part")
            << "+A +B +C < < +D" << "A D" << 1 << "B A";
        QTest::newRow("same folder again adds nothing") << "+A +A" << "A" << 0 << "";
        // Once f is recorded the current entry is no longer a bare A, so entering A again counts
        // as a new place.
        QTest::newRow("same folder with a recorded item adds an entry") << "+A @A:A/f +A" << "A:f A" << 1 << "";
        // The current entry's folder becomes B, but g does not lie in B, so the name f stays.
        QTest::newRow("item of another folder keeps the recorded name")
            << "+A @A:A/f @B:A/g" << "B:f" << 0 << "";
        QTest::newRow("back lands on the recorded item") << "+A @A:A/f +B @B:B/g <" << "A:f B:g" << 0 << "A:f";
        // B's entry is removed and the step ends there: the index stays on A and no third folder
        // is announced.
        QTest::newRow("forward onto a vanished folder")
            << "+A +B +C < < xB >" << "A C" << 0 << "B A";
        QTest::newRow("the next forward step reaches the folder after it")
            << "+A +B +C < < xB > >" << "A C" << 1 << "B A C";
        // Without B the list would be X, A:f, A:f; the two equal entries become one and the index
        // stays 1.
        QTest::newRow("equal neighbours merge") << "+X +A @A:A/f +B +A @A:A/f < < xB >" << "X A:f" << 1 << "B A:f";
        QTest::newRow("at index 0 nothing merges") << "+A @A:A/f +B +A @A:A/f < < xB >" << "A:f A:f" << 0 << "B A:f";
        // Removing B, which lies before the current entry, moves C from index 2 to 1, so the index
        // must follow it.
        QTest::newRow("back onto a vanished folder keeps the shown folder's entry")
            << "+A +B +C xB <" << "A C" << 1 << "";
        QTest::newRow("then back reaches the folder before it") << "+A +B +C xB < <" << "A C" << 0 << "A";
    }

    void steps()
    {
        QFETCH(QString, script);
        QFETCH(QString, entries);
        QFETCH(int, index);
        QFETCH(QString, reached);

        PathNavigationHistory history(nullptr);
        QSignalSpy changed(&history, &PathNavigationHistory::currentPathChanged);
        run(history, script);

        QStringList texts;
        for (const auto& entry : history.entries())
            texts.append(describe(entry));
        QCOMPARE(texts.join(QLatin1Char(' ')), entries);
        QCOMPARE(history.currentIndex(), index);
        QStringList reachedTexts;
        for (const QList<QVariant>& call : changed) {
            // Rebuilding an entry from the signal's folder and item name lets describe() serve for
            // both comparisons.
            PathNavigationHistory::NavigationEntry entry{call.at(0).value<Path>(), call.at(1).toString()};
            reachedTexts.append(describe(entry));
        }
        QCOMPARE(reachedTexts.join(QLatin1Char(' ')), reached);
        // These also hold for the empty history: with index -1, neither -1 > 0 nor 0 < 0 is true.
        QCOMPARE(history.canGoBackward(), index > 0);
        QCOMPARE(history.canGoForward(), index + 1 < history.entries().size());
    }

    // The view answers a step by changing folder, which records and appends:
    // neither may touch the history during the step.
    void stepIgnoresTheViewsCalls()
    {
        PathNavigationHistory history(nullptr);
        run(history, QStringLiteral("+A +B"));
        // The slot runs directly inside goBackward(). If its calls counted, C would replace a
        // folder, and appending D would drop B and with it the way forward.
        connect(&history, &PathNavigationHistory::currentPathChanged, this, [&](const Path& folder, const QString&) {
            history.updatePath(treeDir(QStringLiteral("C")), Path());
            history.appendDirPath(folder);
            history.appendDirPath(treeDir(QStringLiteral("D")));
        });
        history.goBackward();
        QCOMPARE(history.entries().size(), 2);
        QCOMPARE(history.entries().at(0).dir, treeDir(QStringLiteral("A")));
        QCOMPARE(history.currentIndex(), 0);
        QVERIFY(history.canGoForward());
    }

    // The enable signals follow every append and step, forward first, also
    // when nothing changed and when the step found its folder gone.
    void enableSignals()
    {
        PathNavigationHistory history(nullptr);
        QStringList order;
        connect(&history, &PathNavigationHistory::canGoForwardChanged, this,
                [&](bool can) { order.append(QStringLiteral("F%1").arg(int(can))); });
        connect(&history, &PathNavigationHistory::canGoBackwardChanged, this,
                [&](bool can) { order.append(QStringLiteral("B%1").arg(int(can))); });
        run(history, QStringLiteral("+A +B < xB >"));
        // In pairs: +A gives F0 B0, +B gives F0 B1, the step back gives F1 B0, and the step onto
        // the deleted B leaves only A, hence F0 B0.
        QCOMPARE(order, QStringList({"F0", "B0", "F0", "B1", "F1", "B0", "F0", "B0"}));
    }
};

OB_GUI_TEST_MAIN(TestPathNavigationHistory)
#include "tst_pathnavigationhistory.moc"
