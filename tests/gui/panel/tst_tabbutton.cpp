/*
 * Checks a tab button that shows a folder's name in a label of its own: the padding and size
 * hints, the shortening in a narrow row, and clicks on the name. Every test builds its buttons
 * from paths. Those about shortening and clicks also show the row and process events, because
 * geometry is only meaningful after the layout has run.
 */
#include "core/paths/objectutils.h"
#include "gui/foundation/elidedlabel.h"
#include "gui/foundation/preferences.h"
#include "gui/panel/tabbutton.h"

#include "guitestmain.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QSignalSpy>

using OB::Path;
using OB::TabButton;

class TestTabButton : public OB::Test::GuiTest
{
    Q_OBJECT

private slots:
    void nameIsPadded_data()
    {
        QTest::addColumn<QString>("folder");
        QTest::addColumn<QString>("name");
        QTest::newRow("folder") << "/home/user/music" << "music";
        QTest::newRow("root") << "/" << Path::fromString(QStringLiteral("/"), true).name();
        // Qt reads "&" in button and label texts as a shortcut mark, so this row makes sure the
        // name is kept unchanged.
        QTest::newRow("ampersand") << "/srv/a&b" << "a&b";
    }

    void nameIsPadded()
    {
        QFETCH(QString, folder);
        QFETCH(QString, name);

        const Path path = Path::fromString(folder, true);
        TabButton tab(path, nullptr);
        QCOMPARE(tab.path(), path);
        QCOMPARE(OB::ObjectUtils::dirPathFromObjectProperty(&tab), path);
        QCOMPARE(tab.label()->text(), QStringLiteral("   %1   ").arg(name));
        // The name belongs to the label alone; text on the button as well would be drawn a second
        // time.
        QVERIFY(tab.text().isEmpty());
        QVERIFY(tab.property("noMinWidth").toBool());
        QCOMPARE(tab.focusPolicy(), Qt::NoFocus);
        QVERIFY(!tab.label()->automaticToolTip());

        const QSize hint = tab.sizeHint();
        QCOMPARE(hint.height(), OB::Preferences::baseWidgetHeight());
        QCOMPARE(hint.width(), tab.layout()->sizeHint().width());
        QCOMPARE(tab.minimumSizeHint().width(), tab.layout()->minimumSize().width());
        // The gap between minimum and hint is what lets a layout squeeze the tab, as
        // longNameElides() needs.
        QVERIFY(tab.minimumSizeHint().width() < hint.width());
    }

    // A long name in a narrow row is elided inside its tab.
    void longNameElides()
    {
        QWidget row;
        auto* layout = new QHBoxLayout(&row);
        layout->setContentsMargins(0, 0, 0, 0);
        const QString longName(80, QLatin1Char('x'));
        auto* tab = new TabButton(Path::fromString(QStringLiteral("/data/") + longName, true), &row);
        auto* other = new TabButton(Path::fromString(QStringLiteral("/data/short"), true), &row);
        layout->addWidget(tab);
        layout->addWidget(other);
        row.setFixedWidth(300);
        row.show();
        QApplication::processEvents();

        QVERIFY(tab->width() < tab->sizeHint().width());
        QVERIFY(tab->label()->isElided());
        // Only the painted text is shortened; text() still returns the full padded name.
        QCOMPARE(tab->label()->text(), QStringLiteral("   %1   ").arg(longName));
        QVERIFY(tab->geometry().right() < other->geometry().left());
    }

    // The name lets clicks through to the tab.
    void clicksReachTheButton()
    {
        QWidget row;
        auto* layout = new QHBoxLayout(&row);
        auto* tab = new TabButton(Path::fromString(QStringLiteral("/home/user/music"), true), &row);
        layout->addWidget(tab);
        row.show();
        QApplication::processEvents();
        QSignalSpy clicked(tab, &QPushButton::clicked);

        const QPoint onName = tab->label()->geometry().center();
        // mouseClick() below delivers to the tab directly, whatever lies on top. This lookup is
        // what shows that the label is passed over when a real click searches for its target.
        QCOMPARE(tab->childAt(onName), nullptr);
        QTest::mouseClick(tab, Qt::LeftButton, {}, onName);
        QCOMPARE(clicked.count(), 1);
    }
};

OB_GUI_TEST_MAIN(TestTabButton)
#include "tst_tabbutton.moc"
