/*
 * Checks the three-way merge of a string list, and the pairing of list elements by equality, on
 * short lists of letters. A row gives the base, this side's list, the other side's list and the
 * expected result. Besides the lists, the merge takes origins: for an element of mine the index of
 * the base element it came from, or -1 for an addition. The merge test works these out itself from
 * the letters, so that a changed element differs from a removal plus an addition.
 */
#include "core/services/listmerge.h"

#include "testmain.h"

#include <QStringList>

using OB::ListMerge;

namespace {

// "a b c" as a list; "-" is the empty list.
QStringList list(const char* text)
{
    // Splitting "-" would give a list of one dash, so the empty list needs a case of its own.
    const QString words = QString::fromLatin1(text);
    return words == QLatin1String("-") ? QStringList() : words.split(QLatin1Char(' '));
}

// The origin of each element of mine by its letter: the first element of the
// base of that letter not taken before; a capital is that element changed
// here. An element without one is an addition.
QList<int> originsOf(const QStringList& base, const QStringList& mine)
{
    QList<int> origins;
    // A base position can be the origin of one element of mine at most. Without this, both a's of
    // "a a b" would get origin 0.
    QList<bool> taken(base.size(), false);
    for (const QString& element : mine) {
        int origin = -1;
        for (int i = 0; i < base.size() && origin < 0; ++i) {
            // Only the element of mine is lowered, so the base has to be written in lower case.
            // Over the base "a b c", "a B c" gives 0, 1, 2 and "a x b c" gives 0, -1, 1, 2.
            if (!taken.at(i) && base.at(i) == element.toLower())
                origin = i;
        }
        if (origin >= 0)
            taken[origin] = true;
        // Additions are entered too, as -1, so that origins and mine stay parallel.
        origins.append(origin);
    }
    return origins;
}

}

// Two instances keep one list: this one changed its copy of the base into
// mine, the other stored theirs meanwhile.
class TestListMerge : public QObject
{
    Q_OBJECT

private slots:
    void merge_data()
    {
        QTest::addColumn<QStringList>("base");
        QTest::addColumn<QStringList>("mine");
        QTest::addColumn<QStringList>("theirs");
        QTest::addColumn<QStringList>("merged");

        QTest::newRow("nothing changed") << list("a b c") << list("a b c") << list("a b c") << list("a b c");
        QTest::newRow("added here") << list("a b c") << list("a b c x") << list("a b c") << list("a b c x");
        QTest::newRow("added there") << list("a b c") << list("a b c") << list("a b c y") << list("a b c y");
        // Where both sides add at the same place, the stored element y comes before this side's x.
        QTest::newRow("added on both sides") << list("a b c") << list("a b c x") << list("a b c y")
                                             << list("a b c y x");
        QTest::newRow("removed here, added there") << list("a b c") << list("a c") << list("a b c y")
                                                   << list("a c y");
        QTest::newRow("added here, removed there") << list("a b c") << list("a b c x") << list("a c")
                                                   << list("a c x");
        QTest::newRow("removed on both sides") << list("a b c") << list("a c") << list("a c") << list("a c");
        QTest::newRow("removed here and there, others") << list("a b c") << list("b") << list("a b")
                                                        << list("b");
        QTest::newRow("changed here") << list("a b c") << list("a B c") << list("a b c") << list("a B c");
        QTest::newRow("changed here, added there") << list("a b c") << list("a B c") << list("a b c y")
                                                   << list("a B c y");
        // Neither change replaces the other: b2 stays and B goes in after it, so the result is
        // longer than the base.
        QTest::newRow("changed on both sides: both kept") << list("a b c") << list("a B c") << list("a b2 c")
                                                          << list("a b2 B c");
        // A change wins over a removal: B is put back between a and c although theirs has nothing
        // there.
        QTest::newRow("changed here, removed there: kept") << list("a b c") << list("a B c") << list("a c")
                                                           << list("a B c");
        QTest::newRow("removed here, changed there: kept") << list("a b c") << list("a c") << list("a b2 c")
                                                           << list("a b2 c");
        QTest::newRow("inserted here and there") << list("a b c") << list("a x b c") << list("a y b c")
                                                 << list("a y x b c");
        QTest::newRow("inserted here at the front") << list("a b") << list("x a b") << list("a b y")
                                                    << list("x a b y");
        QTest::newRow("moved here") << list("a b c") << list("c a b") << list("a b c y") << list("c a b y");
        // The order c a b comes from mine, while y still follows a, its neighbour in theirs.
        QTest::newRow("moved here, inserted there") << list("a b c") << list("c a b") << list("a y b c")
                                                    << list("c a y b");
        QTest::newRow("moved there") << list("a b c") << list("a b c x") << list("c a b") << list("c a b x");
        QTest::newRow("moved on both sides: this order") << list("a b c") << list("b a c") << list("c b a")
                                                         << list("b a c");
        QTest::newRow("all new here, added there") << list("a b") << list("x z") << list("a b y")
                                                   << list("y x z");
        // An element not changed here is not written back once the other removed it, even if that
        // leaves nothing.
        QTest::newRow("all removed there") << list("a b") << list("a b") << list("-") << list("-");
        QTest::newRow("all removed there, added here") << list("a b") << list("a b x") << list("-") << list("x");
        QTest::newRow("empty base") << list("-") << list("x") << list("y") << list("y x");
        // Mine holds both a's with origins 0 and 1, but one of them is gone in theirs, so one goes
        // here too.
        QTest::newRow("twice in the base, once there") << list("a a b") << list("a a b") << list("a b")
                                                       << list("a b");
        // Position 0 is taken by the first a, so the second has origin -1. It is an addition and
        // goes after y, although an equal element is in the list.
        QTest::newRow("added a second one here") << list("a b") << list("a b a") << list("a b y")
                                                 << list("a b y a");
    }

    void merge()
    {
        QFETCH(QStringList, base);
        QFETCH(QStringList, mine);
        QFETCH(QStringList, theirs);
        QFETCH(QStringList, merged);

        // The origins come from the letters, since equality could not link B to b.
        QCOMPARE(ListMerge::merge(base, mine, originsOf(base, mine), theirs), merged);
        // Whatever the other did, the base stored again gives theirs: what
        // this instance did not change it does not write.
        QCOMPARE(ListMerge::merge(base, base, originsOf(base, base), theirs), theirs);
    }

    void originsByEquality_data()
    {
        QTest::addColumn<QStringList>("base");
        QTest::addColumn<QStringList>("mine");
        QTest::addColumn<QList<int>>("origins");

        QTest::newRow("same") << list("a b") << list("a b") << QList<int>{0, 1};
        // Origins need not rise: b came from 1 and a from 0, which is how a move shows.
        QTest::newRow("added and moved") << list("a b") << list("b x a") << QList<int>{1, -1, 0};
        QTest::newRow("removed") << list("a b c") << list("c") << QList<int>{2};
        // The a's of the base, at 0 and 2, are used up in order; the third a finds none left and
        // counts as an addition.
        QTest::newRow("twice") << list("a b a") << list("a a a") << QList<int>{0, 2, -1};
        QTest::newRow("empty base") << list("-") << list("a") << QList<int>{-1};
    }

    void originsByEquality()
    {
        QFETCH(QStringList, base);
        QFETCH(QStringList, mine);
        QFETCH(QList<int>, origins);
        QCOMPARE(ListMerge::originsByEquality(base, mine), origins);
    }
};

OB_TEST_MAIN(TestListMerge)
#include "tst_listmerge.moc"
