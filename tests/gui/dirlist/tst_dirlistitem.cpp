/*
 * Checks one listing row as a value: its state right after construction, pixmaps shared between
 * copies, the selection kept as one bit of the flags, and destruction through a base pointer. The
 * tests build their own items from a PathInfo and share no state, so they can run in any order.
 */
#include "gui/dirlist/dirlistitem.h"

#include "guitestmain.h"

using OB::DirContentInfo;
using OB::DirListItem;
using OB::Path;
using OB::PathInfo;

class TestDirListItem : public OB::Test::GuiTest
{
    Q_OBJECT

private slots:
    void newItem()
    {
        const PathInfo info(Path(QStringLiteral("/d/f.txt")), 12, 34, 0644);
        const DirListItem item(info);
        QCOMPARE(item.pathInfo, info);
        QVERIFY(item.icon.isNull());
        QVERIFY(item.thumbnail.isNull());
        QCOMPARE(item.contentInfo, DirContentInfo());
        QCOMPARE(item.flags, quint32(0));
        QVERIFY(!item.isSelected());
    }

    // Copies share pixmaps until one side gets another one.
    void copiesSharePixmaps()
    {
        DirListItem item(PathInfo(Path(QStringLiteral("/d/f")), 1, 1, 0644));
        QPixmap red(8, 8);
        red.fill(Qt::red);
        item.icon = red;
        item.thumbnail = red;
        DirListItem copy = item;
        QCOMPARE(copy.icon.cacheKey(), item.icon.cacheKey());

        QPixmap blue(8, 8);
        blue.fill(Qt::blue);
        copy.icon = blue;
        // Equal cache keys mean that two pixmaps still share their data. Giving the copy a blue
        // icon must leave the item's red one alone.
        QCOMPARE(item.icon.cacheKey(), red.cacheKey());
        QCOMPARE(item.icon.toImage().pixelColor(0, 0), QColor(Qt::red));
        QCOMPARE(copy.thumbnail.cacheKey(), red.cacheKey());
    }

    void selectionKeepsOtherBits()
    {
        DirListItem item(PathInfo(Path(QStringLiteral("/d/f")), 1, 1, 0644));
        // Bit 0 is clear in 0xF0, so selecting gives 0xF1 and deselecting must bring back exactly
        // 0xF0.
        item.flags = 0xF0;
        item.setSelected(true);
        QCOMPARE(item.flags, quint32(0xF1));
        QVERIFY(item.isSelected());
        item.setSelected(false);
        QCOMPARE(item.flags, quint32(0xF0));
    }

    // Rows of other lists derive from the item and are destroyed through it.
    void derivedRows()
    {
        struct Row : DirListItem
        {
            explicit Row(const PathInfo& info, bool* destroyed) : DirListItem(info), destroyed(destroyed) {}
            ~Row() override { *destroyed = true; }
            bool* destroyed;
        };
        // Declared before the pointer, because the row's destructor writes to it.
        bool destroyed = false;
        std::unique_ptr<DirListItem> row =
            std::make_unique<Row>(PathInfo(Path(QStringLiteral("/d/f")), 1, 1, 0644), &destroyed);
        row.reset();
        QVERIFY(destroyed);
    }
};

OB_GUI_TEST_MAIN(TestDirListItem)
#include "tst_dirlistitem.moc"
