#include "gui/tools/equalhboxlayout.h"

#include "guitestmain.h"

#include <QSpacerItem>

namespace {

// A spacer of a minimum policy has its hint as its minimum size.
QSpacerItem* item(int width, int height)
{
    return new QSpacerItem(width, height, QSizePolicy::Minimum, QSizePolicy::Minimum);
}

}

class TestEqualHBoxLayout : public OB::Test::GuiTest
{
    Q_OBJECT

private slots:
    void sizes_data()
    {
        QTest::addColumn<QMargins>("margins");
        QTest::addColumn<int>("spacing");
        QTest::addColumn<QSize>("hint");

        QTest::newRow("no margins") << QMargins() << 6 << QSize(606, 40);
        QTest::newRow("margins") << QMargins(3, 4, 5, 6) << 0 << QSize(608, 50);
    }

    // Room for every item at the widest one's width, the tallest one's height.
    void sizes()
    {
        QFETCH(QMargins, margins);
        QFETCH(int, spacing);
        QFETCH(QSize, hint);

        EqualHBoxLayout layout;
        layout.setContentsMargins(margins);
        layout.setSpacing(spacing);
        layout.addItem(item(100, 40));
        layout.addItem(item(300, 20));
        QCOMPARE(layout.sizeHint(), hint);
        QCOMPARE(layout.minimumSize(), hint);
    }

    // Equal columns over the inner width; the odd pixel stays empty at the
    // right and every item gets the full inner height.
    void geometry()
    {
        EqualHBoxLayout layout;
        layout.setContentsMargins(0, 2, 0, 3);
        layout.setSpacing(6);
        QSpacerItem* first = item(100, 40);
        QSpacerItem* second = item(300, 20);
        layout.addItem(first);
        layout.addItem(second);
        layout.setGeometry(QRect(10, 20, 601, 100));
        QCOMPARE(first->geometry(), QRect(10, 22, 300, 95));
        QCOMPARE(second->geometry(), QRect(310, 22, 300, 95));

        // A changed hint changes the layout's hint, not the shares.
        second->changeSize(500, 20, QSizePolicy::Minimum, QSizePolicy::Minimum);
        QCOMPARE(layout.sizeHint().width(), 1006);
        layout.setGeometry(QRect(10, 20, 601, 100));
        QCOMPARE(second->geometry().width(), 300);
    }

    // Widgets inside: two halves of one width, whatever they hold.
    void widgets()
    {
        QWidget window;
        auto* layout = new EqualHBoxLayout;
        layout->setContentsMargins(0, 0, 0, 0);
        auto* narrow = new QWidget;
        auto* wide = new QWidget;
        narrow->setMinimumSize(50, 10);
        wide->setMinimumSize(200, 10);
        layout->addWidget(narrow);
        layout->addWidget(wide);
        window.setLayout(layout);
        QCOMPARE(layout->minimumSize().width(), 400 + layout->spacing());
        window.resize(600, 100);
        window.show();
        QTRY_COMPARE(narrow->width(), 300);
        QCOMPARE(wide->width(), 300);
        QCOMPARE(wide->x(), 300);
    }
};

OB_GUI_TEST_MAIN(TestEqualHBoxLayout)
#include "tst_equalhboxlayout.moc"
