/*
 * Checks how icons are drawn, coloured, cached and fetched from the icon theme. SVG text or files
 * become images, which are recoloured by their transparency and gathered into action icons with
 * one colour per mode. System icons are asked for by path and mode, either through a cache shared
 * by extension or exactly for one item, and a tiny theme of plain colours lets a test see from a
 * single pixel which icon was chosen. Two pixmaps with the same cacheKey() are one cache entry.
 * The last tests ask from several threads at once and fix the order in which they get the lock on
 * the desktop.
 */
#include "gui/foundation/iconprovider.h"

#include "core/paths/path.h"
#include "core/paths/pathinfo.h"
#include "core/services/corepreferences.h"

#include "guitestmain.h"
#include "iconthemefixture.h"
#include "scaledchild.h"
#include "testfiles.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QIcon>
#include <QPalette>
#include <QSemaphore>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QThread>

#include <atomic>
#include <memory>
#include <vector>

using OB::IconProvider;
using OB::Path;
using OB::PathInfo;
using OB::Test::IconThemeFixture;

namespace {

// Most items in these tests do not exist on disk, so the mode given here is what makes one a file,
// a folder or a link.
const quint16 fileMode = 0x81A4;
const quint16 dirMode = 0x41ED;
const quint16 linkMode = 0xA1FF;

// The square fills the whole drawing, so any pixel inside it shows the colour.
QByteArray squareSvg(const char* color)
{
    return QByteArray("<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"16\" height=\"16\">"
                      "<rect width=\"16\" height=\"16\" fill=\"")
        + color + "\"/></svg>";
}

PathInfo fileInfo(const QString& text, quint16 mode = fileMode)
{
    return PathInfo(Path::fromString(text, false), 0, 0, mode);
}

PathInfo dirInfo(const Path& path)
{
    return PathInfo(path, 0, 0, dirMode);
}

// The coordinates are device pixels: toImage() gives the full image whatever the pixmap's ratio
// is.
QColor pixel(const QPixmap& pixmap, int x, int y)
{
    return pixmap.toImage().pixelColor(x, y);
}

// Asks for full opacity first, so a colour that was blended or left half transparent does not
// count as a match.
bool sameRgb(const QColor& a, const QColor& b)
{
    return a.alpha() == 255 && a.rgb() == b.rgb();
}

// No icon theme at all: the toolkit finds no icon of any name.
class NoIconTheme
{
public:
    NoIconTheme()
        : m_name(QIcon::themeName())
        , m_fallback(QIcon::fallbackThemeName())
        , m_paths(QIcon::themeSearchPaths())
        , m_fallbackPaths(QIcon::fallbackSearchPaths())
    {
        // The search paths lead to an empty folder and both names to a theme that does not exist.
        // The fallbacks have to be blocked too, as Qt turns to them when the main theme has no
        // icon.
        QIcon::setThemeSearchPaths({m_empty.path()});
        QIcon::setFallbackSearchPaths({});
        QIcon::setThemeName(QStringLiteral("ob-no-such-theme"));
        QIcon::setFallbackThemeName(QStringLiteral("ob-no-such-theme"));
    }
    // These settings belong to the whole application, so all four are put back. The empty folder
    // is a member and is deleted after this body, when no path leads to it any longer.
    ~NoIconTheme()
    {
        QIcon::setThemeSearchPaths(m_paths);
        QIcon::setFallbackSearchPaths(m_fallbackPaths);
        QIcon::setFallbackThemeName(m_fallback);
        QIcon::setThemeName(m_name);
    }

private:
    QTemporaryDir m_empty;
    QString m_name;
    QString m_fallback;
    QStringList m_paths;
    QStringList m_fallbackPaths;
};

}

class IconProviderTest : public OB::Test::GuiTest
{
    Q_OBJECT

private:
    // Some tests change the palette, which belongs to the whole application; it is saved before
    // each function and set again after it.
    QPalette m_palette;
    std::unique_ptr<IconThemeFixture> m_theme;

    void initFunction() override { m_palette = QApplication::palette(); }

    void cleanupFunction() override
    {
        m_theme.reset();
        QApplication::setPalette(m_palette);
    }

    // Returns the result rather than checking it, because a failing QVERIFY here would leave only
    // this helper and the test would go on.
    bool useTinyTheme()
    {
        m_theme = std::make_unique<IconThemeFixture>();
        return m_theme->isValid();
    }

    // A file the provider makes in the instance's temporary folder.
    static QString dummyFile(const QString& name)
    {
        // The provider makes "dummy" plus the extension when it has to ask for the icon of a type.
        // Whether the file is there tells a test whether a lookup took place.
        return OB::CorePreferences::temporaryDir().toString() + QLatin1Char('/') + name;
    }

    // The link emblem over the bottom-right quarter at the application's
    // ratio, on a copy of the cached icon only.
    void checkLinkEmblem()
    {
        QVERIFY(useTinyTheme());
        const double dpr = qApp->devicePixelRatio();
        // Sizes are given in device pixels: 16 at a ratio of 1, and 32 at a ratio of 2.
        const int size = int(16 * dpr);
        // Both files end in .txt and share one cached icon, so the second can show whether drawing
        // the emblem changed it.
        const PathInfo link = fileInfo(QStringLiteral("/nowhere/notes.txt"), linkMode);
        const PathInfo plain = fileInfo(QStringLiteral("/nowhere/other.txt"));

        // The cached way and the exact way must both put the emblem on.
        for (const QPixmap& icon : {IconProvider::getSimpleSystemIconPixmap(link, size, dpr),
                                    IconProvider::loadSystemIcon(link, size, dpr)}) {
            QCOMPARE(icon.size(), QSize(size, size));
            QCOMPARE(icon.devicePixelRatio(), dpr);
            // The emblem covers device pixels from size / 2 on: logical (8, 8).
            QVERIFY(sameRgb(pixel(icon, size / 2 + 1, size / 2 + 1), IconThemeFixture::linkEmblemColor()));
            QVERIFY(sameRgb(pixel(icon, size - 1, size - 1), IconThemeFixture::linkEmblemColor()));
            // One pixel from each of the other three quarters, which keep the plain icon: (7, 7),
            // (15, 0) and (0, 15) at size 16.
            QVERIFY(sameRgb(pixel(icon, size / 2 - 1, size / 2 - 1), IconThemeFixture::textColor()));
            QVERIFY(sameRgb(pixel(icon, size - 1, 0), IconThemeFixture::textColor()));
            QVERIFY(sameRgb(pixel(icon, 0, size - 1), IconThemeFixture::textColor()));
        }
        // A link and a plain file of one type use the same entry. An emblem painted onto the entry
        // itself would appear here in the corner.
        const QPixmap cached = IconProvider::getSimpleSystemIconPixmap(plain, size, dpr);
        QVERIFY(sameRgb(pixel(cached, size - 1, size - 1), IconThemeFixture::textColor()));
    }

private slots:
    void imagePath_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("expected");
        // A bare name is looked up in the program's icon folder. A slash anywhere in the name,
        // also in a relative path, means that it is taken as it stands.
        const QString icons = QCoreApplication::applicationDirPath() + QStringLiteral("/icons/default/");
        QTest::newRow("name") << "copy.svg" << icons + QStringLiteral("copy.svg");
        QTest::newRow("absolute") << "/usr/share/x.svg" << "/usr/share/x.svg";
        QTest::newRow("relative with slash") << "my/x.svg" << "my/x.svg";
    }

    void imagePath()
    {
        QFETCH(QString, name);
        QFETCH(QString, expected);
        QCOMPARE(IconProvider::getImagePath(name), expected);
    }

    void renderSvgImage_data()
    {
        // The last column says whether anything is drawn. The sizes differ between the rows, so an
        // image of some fixed default size would be noticed.
        QTest::addColumn<QString>("name");
        QTest::addColumn<int>("size");
        QTest::addColumn<bool>("drawn");
        const QString red = QString::fromLatin1(squareSvg("#ff0000"));
        QTest::newRow("svg text") << red << 20 << true;
        // In capitals it is taken for the name of a file, which does not exist.
        QTest::newRow("SVG text is a file name") << QString(red).replace(QLatin1String("<svg "), QLatin1String("<SVG "))
                                                 << 20 << false;
        QTest::newRow("empty name") << QString() << 13 << false;
        QTest::newRow("missing file") << "no-such-icon.svg" << 17 << false;
        QTest::newRow("icon of the program") << "help.svg" << 24 << true;
        // This is taken for SVG text but cannot be parsed. As with a missing file, the result is a
        // transparent image of the asked size, not a null one.
        QTest::newRow("broken svg text") << "<svg this is no svg" << 8 << false;
    }

    void renderSvgImage()
    {
        QFETCH(QString, name);
        QFETCH(int, size);
        QFETCH(bool, drawn);
        const QImage image = IconProvider::renderSvgImage(name, size);
        QCOMPARE(image.size(), QSize(size, size));
        QCOMPARE(image.format(), QImage::Format_ARGB32);
        // Counts pixels with any opacity at all, so even a faint trace counts as drawn.
        int opaque = 0;
        for (int y = 0; y < size; ++y)
            for (int x = 0; x < size; ++x)
                opaque += qAlpha(image.pixel(x, y)) != 0;
        QCOMPARE(opaque > 0, drawn);
    }

    void renderSvgFileByPath()
    {
        QTemporaryDir dir;
        // An absolute path contains a slash and is therefore opened as given, not searched for
        // among the program's icons.
        const QString file = dir.filePath(QStringLiteral("square.svg"));
        QVERIFY(OB::Test::writeFile(file, squareSvg("#00ff00")));
        const QImage image = IconProvider::renderSvgImage(file, 10);
        // Stretched over the whole image.
        QCOMPARE(image.pixelColor(0, 0), QColor(0, 255, 0));
        QCOMPARE(image.pixelColor(9, 9), QColor(0, 255, 0));
    }

    void colorizeKeepsAlpha_data()
    {
        QTest::addColumn<int>("format");
        QTest::newRow("ARGB32") << int(QImage::Format_ARGB32);
        QTest::newRow("premultiplied") << int(QImage::Format_ARGB32_Premultiplied);
    }

    void colorizeKeepsAlpha()
    {
        QFETCH(int, format);
        QImage image(4, 1, QImage::Format_ARGB32);
        // The two ends and two values between. An alpha of 1 is the hard case for premultiplied
        // pixels, whose colour is almost lost by then.
        const int alphas[] = {0, 1, 128, 255};
        for (int x = 0; x < 4; ++x)
            image.setPixel(x, 0, qRgba(200, 100, 50, alphas[x]));
        // In the premultiplied row a fully transparent pixel loses its colour here, so the result
        // cannot be worked out from the old colours.
        image.convertTo(QImage::Format(format));
        OB::colorizeImage(image, QColor(10, 20, 30));
        // Also holds for the premultiplied row: the image is changed in place and ends up in the
        // plain format.
        QCOMPARE(image.format(), QImage::Format_ARGB32);
        for (int x = 0; x < 4; ++x) {
            const QRgb p = image.pixel(x, 0);
            QCOMPARE(qAlpha(p), alphas[x]);
            // The mask drops the alpha. The new colour is set in every pixel, including the one
            // that is fully transparent.
            QCOMPARE(p & 0xffffff, QColor(10, 20, 30).rgb() & 0xffffff);
        }
    }

    void createPixmap()
    {
        // The size counts device pixels, so 12 at a ratio of 2.0 gives 12 by 12 pixels that cover
        // 6 by 6 on screen. The white of the drawing is replaced by red altogether.
        const QPixmap pixmap = IconProvider::createPixmap(QString::fromLatin1(squareSvg("#ffffff")), Qt::red, 12, 2.0);
        QCOMPARE(pixmap.size(), QSize(12, 12));
        QCOMPARE(pixmap.devicePixelRatio(), 2.0);
        QCOMPARE(pixel(pixmap, 5, 5), QColor(Qt::red));
    }

    // --- Action icons ---

    void actionIconModes()
    {
        // Each role gets a colour of its own channel, so a mode that takes the wrong role shows at
        // once.
        QPalette palette = QApplication::palette();
        palette.setColor(QPalette::Text, QColor(200, 0, 0));
        palette.setColor(QPalette::HighlightedText, QColor(0, 180, 0));
        palette.setColor(QPalette::Window, QColor(0, 0, 250));
        QApplication::setPalette(palette);
        // Has to follow the new palette: icons made before keep the colours they were made with.
        IconProvider::clearCaches();

        const QString svg = QString::fromLatin1(squareSvg("#808080"));
        const QIcon icon = IconProvider::getActionIcon(svg, 16);
        // For the disabled mode, red is 2 × 200 / 5 = 80, green is 0, and blue is 3 × 250 / 5 =
        // 150.
        const struct
        {
            QIcon::Mode mode;
            QColor color;
        } modes[] = {
            {QIcon::Normal, QColor(200, 0, 0)},
            {QIcon::Active, QColor(0, 180, 0)},
            {QIcon::Selected, QColor(0, 180, 0)},
            // (3 × window + 2 × text) / 5 per channel.
            {QIcon::Disabled, QColor(80, 0, 150)},
        };
        for (const auto& m : modes) {
            const QPixmap pixmap = icon.pixmap(QSize(16, 16), m.mode, QIcon::Off);
            QCOMPARE(pixel(pixmap, 8, 8), m.color);
        }

        // Cached: the same icon until the caches are emptied.
        QCOMPARE(IconProvider::getActionIcon(svg, 16).cacheKey(), icon.cacheKey());
        // The size is part of what an entry is kept by.
        QVERIFY(IconProvider::getActionIcon(svg, 24).cacheKey() != icon.cacheKey());
        palette.setColor(QPalette::Text, QColor(0, 0, 90));
        QApplication::setPalette(palette);
        // A new palette alone changes nothing: the entry still has the red it was made with.
        // Whoever changes the palette has to clear the caches as well, as the next step shows.
        QCOMPARE(pixel(IconProvider::getActionIcon(svg, 16).pixmap(QSize(16, 16)), 8, 8), QColor(200, 0, 0));
        IconProvider::clearCaches();
        const QIcon again = IconProvider::getActionIcon(svg, 16);
        QVERIFY(again.cacheKey() != icon.cacheKey());
        QCOMPARE(pixel(again.pixmap(QSize(16, 16)), 8, 8), QColor(0, 0, 90));
    }

    void emptyActionIcon()
    {
        // No picture still gives an icon of the asked size that is fully transparent, rather than
        // a null pixmap.
        const QIcon icon = IconProvider::getActionIcon(QString(), 14);
        const QPixmap pixmap = icon.pixmap(QSize(14, 14));
        QCOMPARE(pixmap.size(), QSize(14, 14));
        QCOMPARE(pixel(pixmap, 7, 7).alpha(), 0);
        // A missing file is no error either.
        QCOMPARE(pixel(IconProvider::getActionIcon(QStringLiteral("no-such.svg"), 14).pixmap(QSize(14, 14)), 7, 7)
                     .alpha(),
                 0);
    }

    // Every icon name the program asks for is there and draws something.
    void programIconsDraw()
    {
        const QDir icons(QCoreApplication::applicationDirPath() + QStringLiteral("/icons/default"));
        const QStringList names = icons.entryList({QStringLiteral("*.svg")}, QDir::Files);
        // Guards the loop below: with a wrong or empty folder there would be no names to check,
        // and the test would pass.
        QVERIFY(names.size() >= 80);
        for (const QString& name : names) {
            const QImage image = IconProvider::renderSvgImage(name, 24);
            int opaque = 0;
            for (int y = 0; y < 24; ++y)
                for (int x = 0; x < 24; ++x)
                    opaque += qAlpha(image.pixel(x, y)) > 128;
            // More than 20 of the 576 pixels must be over half opaque, so a stray dot does not
            // pass for an icon. The name goes into the message to tell which icon failed.
            QVERIFY2(opaque > 20, qPrintable(name));
        }
        QVERIFY(QFileInfo(QCoreApplication::applicationDirPath() + QStringLiteral("/icons/Ombrix.png")).isFile());
        QVERIFY(!QIcon(QCoreApplication::applicationDirPath() + QStringLiteral("/icons/Ombrix.png")).isNull());
    }

    // --- System icons ---

    void oneEntryPerExtension()
    {
        QVERIFY(useTinyTheme());
        // Capitals come first, so that the entry made for "PNG" has to serve "png" too.
        const QPixmap upper = IconProvider::getSimpleSystemIconPixmap(fileInfo(QStringLiteral("/x/A.PNG")), 16, 1.0);
        const QPixmap lower = IconProvider::getSimpleSystemIconPixmap(fileInfo(QStringLiteral("/y/b.png")), 16, 1.0);
        QCOMPARE(upper.size(), QSize(16, 16));
        QCOMPARE(pixel(upper, 8, 8).alpha(), 255);
        QCOMPARE(lower.cacheKey(), upper.cacheKey());
        QVERIFY(QFileInfo(dummyFile(QStringLiteral("dummy.png"))).isFile());
        // The extension is turned to lower case before the file is named, so there is one file for
        // both spellings.
        QVERIFY(!QFileInfo::exists(dummyFile(QStringLiteral("dummy.PNG"))));
        // Another size is another entry.
        const QPixmap larger = IconProvider::getSimpleSystemIconPixmap(fileInfo(QStringLiteral("/y/c.png")), 32, 1.0);
        QCOMPARE(larger.size(), QSize(32, 32));
        QVERIFY(larger.cacheKey() != upper.cacheKey());
        QVERIFY(!IconProvider::getSimpleSystemIconPixmap(fileInfo(QStringLiteral("/y/readme.txt")), 16, 1.0).isNull());
        QVERIFY(QFileInfo(dummyFile(QStringLiteral("dummy.txt"))).isFile());

        // A hit asks the desktop nothing; after clearCaches() a miss makes the
        // empty file again.
        QVERIFY(QFile::remove(dummyFile(QStringLiteral("dummy.png"))));
        IconProvider::getSimpleSystemIconPixmap(fileInfo(QStringLiteral("/z/d.png")), 16, 1.0);
        QVERIFY(!QFileInfo::exists(dummyFile(QStringLiteral("dummy.png"))));
        IconProvider::clearCaches();
        IconProvider::getSimpleSystemIconPixmap(fileInfo(QStringLiteral("/z/d.png")), 16, 1.0);
        QVERIFY(QFileInfo(dummyFile(QStringLiteral("dummy.png"))).isFile());
    }

    // A type never seen is not looked up: the generic file icon stands in,
    // and the type's own icon is shown once it is known.
    void knownIconsOnly()
    {
        QVERIFY(useTinyTheme());
        const PathInfo image = fileInfo(QStringLiteral("/x/new.png"));
        // Asks for a type that is not in the cache. The call has to answer with something to draw
        // and must not start the lookup itself.
        const QPixmap generic = IconProvider::getKnownSimpleSystemIconPixmap(image, 16, 1.0);
        QCOMPARE(generic.size(), QSize(16, 16));
        QVERIFY(!QFileInfo::exists(dummyFile(QStringLiteral("dummy.png"))));
        // Two unknown types share one pixmap, so the generic icon is itself an entry.
        QCOMPARE(IconProvider::getKnownSimpleSystemIconPixmap(fileInfo(QStringLiteral("/x/other.zzz")), 16, 1.0).cacheKey(),
                 generic.cacheKey());

        // The full call does the lookup and stores the type, and it does so for another file with
        // the extension in capitals.
        const QPixmap known = IconProvider::getSimpleSystemIconPixmap(fileInfo(QStringLiteral("/y/seen.PNG")), 16, 1.0);
        QVERIFY(QFileInfo(dummyFile(QStringLiteral("dummy.png"))).isFile());
        QCOMPARE(IconProvider::getKnownSimpleSystemIconPixmap(image, 16, 1.0).cacheKey(), known.cacheKey());

        // A folder does not fall under the generic file icon: it shows the folder icon from this
        // call as well.
        const PathInfo folder = dirInfo(Path::fromString(QStringLiteral("/data/music"), true));
        QVERIFY(sameRgb(pixel(IconProvider::getKnownSimpleSystemIconPixmap(folder, 16, 1.0), 8, 8),
                        IconThemeFixture::folderColor()));
    }

    void oneEntryForFolders()
    {
        QVERIFY(useTinyTheme());
        const Path archive = Path::fromString(QStringLiteral("/data/pack.zip"), false);
        // The archive taken as a folder. Its name still ends in .zip, but as its mode says folder,
        // the extension must not lead to another entry.
        const Path archiveRoot = Path::archiveRoot(archive);
        const PathInfo folders[] = {dirInfo(Path::fromString(QStringLiteral("/data/music"), true)),
                                    dirInfo(archiveRoot), dirInfo(archiveRoot.childDir(QStringLiteral("inner")))};
        const QPixmap first = IconProvider::getSimpleSystemIconPixmap(folders[0], 16, 1.0);
        QVERIFY(sameRgb(pixel(first, 8, 8), IconThemeFixture::folderColor()));
        // The ordinary folder, the root of the archive and a folder inside it all come from the
        // one entry made above.
        for (const PathInfo& folder : folders)
            QCOMPARE(IconProvider::getSimpleSystemIconPixmap(folder, 16, 1.0).cacheKey(), first.cacheKey());
    }

    // Folders inside archives are folders; files there, which do not exist on
    // disk, still get an icon.
    void exactIcons()
    {
        QVERIFY(useTinyTheme());
        // Nothing below this root can be found on disk, so the kind of an item has to come from
        // its mode and name.
        const Path archiveRoot = Path::archiveRoot(Path::fromString(QStringLiteral("/data/pack.zip"), false));
        const QPixmap folder = IconProvider::loadSystemIcon(dirInfo(archiveRoot.childDir(QStringLiteral("in"))), 20, 1.0);
        QCOMPARE(folder.size(), QSize(20, 20));
        QVERIFY(sameRgb(pixel(folder, 10, 10), IconThemeFixture::folderColor()));
        const QPixmap image =
            IconProvider::loadSystemIcon(PathInfo(archiveRoot.childFile(QStringLiteral("p.png")), 1, 0, fileMode), 20,
                                         1.0);
        QCOMPARE(image.size(), QSize(20, 20));
        QCOMPARE(pixel(image, 10, 10).alpha(), 255);
    }

    // Each file shows its type's icon of the theme, or the theme's icon of
    // the type's family, on any desktop or none: the toolkit alone gives
    // every file one generic icon where no desktop is running.
    void fileTypeIconsOfTheTheme_data()
    {
        // For photo.jpg the theme's image icon of the whole family stands in. The colour is the
        // same as for the type's own icon, so both rows expect the image colour.
        QTest::addColumn<QString>("name");
        QTest::addColumn<QColor>("color");
        QTest::newRow("icon of the type") << "photo.png" << IconThemeFixture::imageColor();
        QTest::newRow("icon of the family") << "photo.jpg" << IconThemeFixture::imageColor();
        QTest::newRow("text") << "notes.txt" << IconThemeFixture::textColor();
    }

    void fileTypeIconsOfTheTheme()
    {
        QFETCH(QString, name);
        QFETCH(QColor, color);
        QVERIFY(useTinyTheme());
        // First the cached icon for the extension, then the exact one for a file inside an
        // archive. The exact way cannot look at any content there and must reach the same icon by
        // the name.
        const QPixmap cached = IconProvider::getSimpleSystemIconPixmap(fileInfo(QStringLiteral("/x/") + name), 16, 1.0);
        QVERIFY(sameRgb(pixel(cached, 8, 8), color));
        const Path archiveRoot = Path::archiveRoot(Path::fromString(QStringLiteral("/data/pack.zip"), false));
        const QPixmap exact = IconProvider::loadSystemIcon(PathInfo(archiveRoot.childFile(name), 1, 0, fileMode), 16, 1.0);
        QVERIFY(sameRgb(pixel(exact, 8, 8), color));
    }

    void linkEmblem() { checkLinkEmblem(); }

    void linkEmblemScaled()
    {
        OB_RUN_SCALED(2.0);
        // Makes sure that the scale is in force. The emblem then starts at device pixel 16 of 32
        // instead of 8 of 16.
        QCOMPARE(qApp->devicePixelRatio(), 2.0);
        checkLinkEmblem();
    }

    // With nothing to ask, or no theme to ask, an answer comes at once: the
    // desktop is asked for the item and for its kind once each.
    void noSizeNoTheme()
    {
        const PathInfo archived = PathInfo(
            Path::archiveRoot(Path::fromString(QStringLiteral("/data/pack.zip"), false))
                .childFile(QStringLiteral("inner.unknownextension")),
            1, 0, fileMode);
        // One of each kind: a file in an archive with an unknown extension, a link, a folder and
        // the root. The expected count of 4 below is one answer for each.
        const PathInfo items[] = {archived, fileInfo(QStringLiteral("/nowhere/a.txt"), linkMode),
                                  dirInfo(Path::fromString(QStringLiteral("/nowhere/dir"), true)),
                                  dirInfo(Path::root())};
        // Asked on a thread of its own, as the loaders ask, so that a lookup
        // that never ends fails the test instead of stopping it.
        const auto askOnThread = [&items](int size) {
            std::atomic<int> answers{0};
            std::unique_ptr<QThread> asker(QThread::create([&answers, &items, size] {
                for (const PathInfo& info : items) {
                    const QPixmap pixmap = IconProvider::loadSystemIcon(info, size, 1.0);
                    // No icon is an answer, and so is one of exactly the asked size. An icon of
                    // another size is not counted.
                    answers += pixmap.isNull() || pixmap.size() == QSize(size, size);
                }
            }));
            asker->start();
            if (!asker->wait(60000)) {
                // It cannot be stopped; the end of the process takes it.
                asker.release();
                // A value that no count can have, so the comparison with 4 fails.
                return -1;
            }
            return answers.load();
        };

        QVERIFY(useTinyTheme());
        QCOMPARE(askOnThread(0), 4);
        QVERIFY(IconProvider::getSimpleSystemIconPixmap(archived, 0, 1.0).isNull());
        // The tiny theme is given up first, so that NoIconTheme saves and puts back the settings
        // from outside it.
        m_theme.reset();
        NoIconTheme none;
        QCOMPARE(askOnThread(0), 4);
        QCOMPARE(askOnThread(16), 4);
        const QPixmap cached = IconProvider::getSimpleSystemIconPixmap(archived, 16, 1.0);
        // Without a theme a null pixmap is allowed, but a pixmap of a wrong size is not.
        QVERIFY(cached.isNull() || cached.size() == QSize(16, 16));
        // Unlike the single icon, this one must have its full size even when there is nothing to
        // draw into it.
        QCOMPARE(IconProvider::getSystemMultiIcon(16, 1.0).size(), QSize(16, 16));
    }

    void multiIcon()
    {
        QVERIFY(useTinyTheme());
        const QPixmap multi = IconProvider::getSystemMultiIcon(40, 1.0);
        QCOMPARE(multi.size(), QSize(40, 40));
        // The picture in the stack is that of a file without an extension, whose dummy file ends
        // in the bare dot.
        QVERIFY(QFileInfo(dummyFile(QStringLiteral("dummy."))).isFile());
        // Three copies of 32 pixels, 4 apart, from the top right down to the
        // bottom left: the corners outside all three stay empty.
        QCOMPARE(pixel(multi, 39, 39).alpha(), 0);
        // The copies cover columns 8 to 39 with rows 0 to 31, then 4 to 35 with 4 to 35, then 0 to
        // 31 with 8 to 39. The top left corner is in none of them.
        QCOMPARE(pixel(multi, 0, 0).alpha(), 0);
        QCOMPARE(pixel(multi, 20, 20).alpha(), 255);
        QCOMPARE(pixel(multi, 39, 0).alpha(), 255);
        QCOMPARE(pixel(multi, 0, 39).alpha(), 255);
        // Just below the first copy, which ends at row 31, and to the right of the second, which
        // ends at column 35.
        QCOMPARE(pixel(multi, 39, 32).alpha(), 0);

        // Kept for its size, whatever changed since.
        IconProvider::clearCaches();
        // clearCaches() does not reach this icon, unlike the action icons and the icons by
        // extension.
        QCOMPARE(IconProvider::getSystemMultiIcon(40, 1.0).cacheKey(), multi.cacheKey());
        QVERIFY(IconProvider::getSystemMultiIcon(30, 1.0).cacheKey() != multi.cacheKey());
    }

    void thumbnailsAreNotOffered()
    {
        // Even a path with an image extension gets a null pixmap from this call.
        QVERIFY(IconProvider::getSystemThumbnail(Path::fromString(QStringLiteral("/a.png"), false), 64, 1.0).isNull());
    }

    // Worker threads make exact icons while the GUI thread takes cached ones
    // and fills the cache: no deadlock, and the sanitizers see no race.
    void threadsAskAtOnce()
    {
        QVERIFY(useTinyTheme());
        // The first and the last name are of one type in two spellings, so threads also meet on
        // the same type.
        const QStringList names = {QStringLiteral("a.txt"), QStringLiteral("b.png"), QStringLiteral("c.zip"),
                                   QStringLiteral("d"), QStringLiteral("e.pdf"), QStringLiteral("f.TXT")};
        std::atomic<int> made{0};
        std::vector<std::unique_ptr<QThread>> threads;
        for (int t = 0; t < 8; ++t) {
            threads.emplace_back(QThread::create([&names, &made, t] {
                for (int i = 0; i < 40; ++i) {
                    // Each thread starts at another name: thread 0 with a.txt, thread 1 with
                    // b.png. Different types are thus being asked for at the same moment.
                    const QString name = names.at((i + t) % names.size());
                    // Every third round asks for a link, which adds drawing the emblem. In every
                    // fifth round a folder is asked for instead, whatever this mode says.
                    const quint16 mode = i % 3 == 0 ? linkMode : fileMode;
                    const PathInfo info = i % 5 == 0 ? dirInfo(Path::fromString(QStringLiteral("/t/d%1").arg(i), true))
                                                     : fileInfo(QStringLiteral("/t/") + name, mode);
                    // Threads with an even number ask for 16 pixels, the others for 32.
                    if (!IconProvider::loadSystemIcon(info, 16 + t % 2 * 16, 1.0).isNull())
                        ++made;
                }
            }));
            threads.back()->start();
        }
        int cached = 0;
        for (int i = 0; i < 200; ++i) {
            // There are 17 extensions, so between two clearings the calls are first misses that
            // fill the cache and then hits.
            const QString name = QStringLiteral("/g/x%1.e%2").arg(i).arg(i % 17);
            cached += !IconProvider::getSimpleSystemIconPixmap(fileInfo(name), 16, 1.0).isNull();
            // Empties the cache while the workers are still running, at rounds 0, 50, 100 and 150.
            // The icon just taken stays valid, as a QPixmap shares its data.
            if (i % 50 == 0)
                IconProvider::clearCaches();
        }
        // The workers use names and made by reference, and the count is complete only when all of
        // them have ended.
        for (auto& thread : threads)
            QVERIFY(thread->wait(120000));
        // Each of the 320 requests must have given an icon: clearing the cache or waiting for the
        // lock may not cost an answer.
        QCOMPARE(made.load(), 8 * 40);
        QCOMPARE(cached, 200);
    }

    // A loader holds the desktop lock, a second loader waits for it, then the
    // GUI thread asks: the GUI thread gets the lock next, not the loader that
    // came first.
    void guiThreadGoesBeforeWaitingLoaders()
    {
        QVERIFY(useTinyTheme());
        using Step = IconProvider::LockStep;
        // The semaphores fix the sequence: the first loader holds the lock and stops, the second
        // asks, the GUI thread begins to wait, and only then does the first go on.
        QSemaphore firstHolds;
        QSemaphore releaseFirst;
        QSemaphore secondAsks;
        QStringList order;   // written under the lock only
        // Set before the threads start, so that the hook can tell by the current thread who is
        // calling it.
        QThread* first = nullptr;
        QThread* second = nullptr;
        // The hook refers to local variables, so it has to be gone before they are. The guard is
        // declared after the semaphores and runs before they are destroyed, also when a check
        // fails.
        auto noHook = qScopeGuard([] { IconProvider::setLockHook({}); });
        IconProvider::setLockHook([&](Step step) {
            QThread* current = QThread::currentThread();
            // Reported before the lock is taken. Without this signal the GUI thread could ask
            // before the second loader was in line, and its place would prove nothing.
            if (step == Step::Asking && current == second)
                secondAsks.release();
            // The first loader is let go only once the GUI thread is waiting too, so that both are
            // waiting when the lock becomes free.
            if (step == Step::GuiWaiting)
                releaseFirst.release();
            if (step != Step::Holding)
                return;
            order << (current == first ? QStringLiteral("first") : current == second ? QStringLiteral("second")
                                                                                    : QStringLiteral("gui"));
            // Stops at the very first hold only. A loader that takes the lock again later must not
            // block, as nobody may be left to release it.
            if (current == first && order.size() == 1) {
                firstHolds.release();
                releaseFirst.acquire();
            }
        });
        const auto ask = [] { IconProvider::loadSystemIcon(fileInfo(QStringLiteral("/t/a.txt")), 16, 1.0); };
        std::unique_ptr<QThread> firstThread(QThread::create(ask));
        std::unique_ptr<QThread> secondThread(QThread::create(ask));
        first = firstThread.get();
        second = secondThread.get();
        firstThread->start();
        // Waits with a limit, so that a lock that never comes fails the test instead of hanging
        // it.
        QVERIFY(firstHolds.tryAcquire(1, 60000));
        secondThread->start();
        QVERIFY(secondAsks.tryAcquire(1, 60000));
        // Asked on the GUI thread. This call blocks until the first loader has given up the lock,
        // which the hook brings about.
        IconProvider::getSystemIcon(QAbstractFileIconProvider::File, 16, 1.0);
        QVERIFY(firstThread->wait(60000));
        QVERIFY(secondThread->wait(60000));
        // Only the first two places are fixed, since a thread may take the lock more than once and
        // the places after that are open.
        QCOMPARE(order.mid(0, 2), (QStringList{QStringLiteral("first"), QStringLiteral("gui")}));
        // Going first must not shut the loader out: it still gets its turn.
        QVERIFY(order.contains(QStringLiteral("second")));
    }
};

OB_GUI_TEST_MAIN(IconProviderTest)

#include "tst_iconprovider.moc"
