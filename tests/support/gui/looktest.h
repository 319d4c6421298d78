#pragma once

#include "scaledchild.h"

#include <QColor>
#include <QPixmap>
#include <QStringList>
#include <QString>
#include <QTestData>

#include <initializer_list>

class QImage;
class QRect;
class QWidget;

namespace OB::Test {

// The ways a window is looked at: device pixel ratio and application font.
struct Look
{
    const char* tag = "1";
    double scale = 1.0;
    int pointSize = 0;      // 0: the font of the session
};

inline constexpr Look plainLook{"1", 1.0, 0};
inline constexpr Look scaledLook{"2", 2.0, 0};
inline constexpr Look largeFontLook{"large font", 1.0, 24};
inline constexpr Look twentyPointLook{"20 pt", 1.0, 20};
inline constexpr Look scaledLargeFontLook{"2, large font", 2.0, 24};

// For a _data function: the columns "scale" and "pointSize", one row a look.
void addLookRows(std::initializer_list<Look> looks);
// For a table with columns of its own: the two look columns come first, then
// the caller's; a row starts with its look and goes on with the caller's data.
void addLookColumns();
QTestData& newLookRow(const QString& tag, const Look& look);
// The look of the current data row.
Look currentLook();
// For a _data function: the column "theme", one row for each theme that
// ships (at least two), as the theme box lists them.
void addThemeRows();
// Sets the row's font for the whole application, as the preferences do.
void applyLookFont(const Look& look);
// Keeps the picture in OB_GRAB_DIR, named after the look, for a person to
// view. False only when it could not be written.
bool keepGrab(const QPixmap& picture, const QString& name, const Look& look);
// What a part of a picture shows: its commonest colour (the background) and
// the colour that stands out most from it (the core of the glyphs drawn on
// it), with their contrast ratio; 1 for a part of one colour.
struct RegionContrast
{
    QColor background;
    QColor foreground;
    double ratio = 1.0;
};
// The rectangle is in the picture's own pixels.
RegionContrast regionContrast(const QImage& picture, const QRect& rect);

// The class names of the window's visible widgets that reach outside it (cut
// off by a layout too small for the look); empty when all fit. What a scroll
// area or the folder button strip holds is left out: it is meant to be seen
// in part. Empty widgets show nothing to cut off.
QStringList widgetsOutside(const QWidget& window);

}

// Takes the look of the current data row: in the parent, a scaled row runs in
// a child (see OB_RUN_SCALED) and the function returns; otherwise the row's
// font is set. Declares `look`.
#define OB_TAKE_LOOK()                                                                            \
    const OB::Test::Look look = OB::Test::currentLook();                                          \
    do {                                                                                           \
        if (look.scale != 1.0)                                                                     \
            OB_RUN_SCALED(look.scale);                                                             \
        OB::Test::applyLookFont(look);                                                             \
    } while (false)
