/*
 * Describes the scales and fonts a window is tested under as data rows, and measures what a
 * picture or window shows. The row functions fill the columns that currentLook fetches by name, so
 * the names and types must agree on both sides. applyLookFont deals with the font alone; a scale
 * other than 1 is left to OB_TAKE_LOOK.
 */
#include "looktest.h"

#include "gui/foundation/guiutils.h"
#include "gui/foundation/preferences.h"

#include <QAbstractScrollArea>
#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QHash>
#include <QImage>
#include <QRect>
#include <QTest>
#include <QWidget>

namespace OB::Test {

void addLookRows(std::initializer_list<Look> looks)
{
    addLookColumns();
    for (const Look& look : looks)
        newLookRow(QString::fromLatin1(look.tag), look);
}

void addLookColumns()
{
    QTest::addColumn<double>("scale");
    QTest::addColumn<int>("pointSize");
}

QTestData& newLookRow(const QString& tag, const Look& look)
{
    // Values go to columns by position and type: the double first, then the int, as addLookColumns
    // declares them.
    return QTest::newRow(qPrintable(tag)) << look.scale << look.pointSize;
}

Look currentLook()
{
    QFETCH(double, scale);
    QFETCH(int, pointSize);
    // The tag is Qt Test's own text for the current row, so a Look must not be kept beyond the
    // test function.
    return Look{QTest::currentDataTag(), scale, pointSize};
}

void addThemeRows()
{
    QTest::addColumn<QString>("theme");
    const QStringList files = QDir(Preferences::themesDir()).entryList({QStringLiteral("*.json")}, QDir::Files);
    // QVERIFY returns from this function when it fails, so no rows are added then.
    QVERIFY(files.size() >= 2);
    // The tag is the whole file name and the value drops the last suffix: "a.b.json" gives the
    // theme "a.b".
    for (const QString& file : files)
        QTest::newRow(qPrintable(file)) << QFileInfo(file).completeBaseName();
}

void applyLookFont(const Look& look)
{
    if (look.pointSize <= 0)
        return;
    // Starting from the current font keeps its family and style, and only the size changes.
    QFont font = QApplication::font();
    font.setPointSize(look.pointSize);
    OB::Preferences::setApplicationFont(font);
}

bool keepGrab(const QPixmap& picture, const QString& name, const Look& look)
{
    const QString dir = qEnvironmentVariable("OB_GRAB_DIR");
    if (dir.isEmpty())
        return true;
    // The name "main" at scale 2 and size 24 gives "main-2-24.png". The folder must exist, as save
    // does not make it.
    return picture.save(QDir(dir).filePath(QStringLiteral("%1-%2-%3.png").arg(name).arg(look.scale).arg(look.pointSize)));
}

RegionContrast regionContrast(const QImage& picture, const QRect& rect)
{
    // One opaque format makes equal colours count under one key, whatever format the picture came
    // in.
    const QImage image = picture.convertToFormat(QImage::Format_RGB32);
    // A rectangle wholly outside the picture leaves nothing to count: both colours stay invalid
    // and the ratio stays 1.
    const QRect area = rect.intersected(image.rect());
    QHash<QRgb, int> counts;
    for (int y = area.top(); y <= area.bottom(); ++y) {
        for (int x = area.left(); x <= area.right(); ++x)
            ++counts[image.pixel(x, y)];
    }
    RegionContrast result;
    int most = 0;
    for (auto it = counts.cbegin(); it != counts.cend(); ++it) {
        if (it.value() > most) {
            most = it.value();
            result.background = QColor(it.key());
        }
    }
    // In a region of one colour no ratio exceeds 1, so this value stays.
    result.foreground = result.background;
    for (auto it = counts.cbegin(); it != counts.cend(); ++it) {
        const double ratio = GuiUtils::contrastRatio(QColor(it.key()), result.background);
        if (ratio > result.ratio) {
            result.ratio = ratio;
            result.foreground = QColor(it.key());
        }
    }
    return result;
}

QStringList widgetsOutside(const QWidget& window)
{
    // What a scroll area holds is meant to be seen only in part, and so is
    // the strip of folder buttons, which scrolls to show the end of its path.
    const auto scrolled = [&window](const QWidget* widget) {
        if (widget->inherits("OB::DirButtonBox"))
            return true;
        for (const QWidget* up = widget->parentWidget(); up && up != &window; up = up->parentWidget()) {
            // Only what lies below the viewport is left out. The viewport itself and the scroll
            // bars of an area still have to fit.
            const auto* area = qobject_cast<const QAbstractScrollArea*>(up->parentWidget());
            if ((area && area->viewport() == up) || up->inherits("OB::DirButtonBox"))
                return true;
        }
        return false;
    };
    QStringList outside;
    for (const QWidget* widget : window.findChildren<QWidget*>()) {
        // An empty widget shows nothing that could be cut off.
        if (!widget->isVisible() || widget->isWindow() || widget->size().isEmpty() || scrolled(widget))
            continue;
        // mapTo gives window coordinates however deep the widget lies. At x 90 with width 20 it
        // passes the edge of a window 100 wide and is listed.
        const QRect area(widget->mapTo(&window, QPoint(0, 0)), widget->size());
        if (!window.rect().contains(area))
            outside.append(QString::fromLatin1(widget->metaObject()->className()));
    }
    return outside;
}

}
