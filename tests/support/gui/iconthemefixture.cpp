/*
 * Builds a small SVG icon theme in a temporary folder and points the process at it through
 * XDG_DATA_DIRS and QIcon's static settings. The constructor writes the icons and the index, then
 * records the old environment and settings, and only then replaces them; the destructor puts the
 * recorded values back. All of this state is process-wide, so fixtures that overlap must end in
 * the reverse order of their making.
 */
#include "iconthemefixture.h"

#include <QDir>
#include <QFile>
#include <QIcon>

namespace OB::Test {

namespace {

bool writeFile(const QString& path, const QByteArray& content)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(content) == content.size();
}

QByteArray squareSvg(const QColor& color)
{
    return QByteArrayLiteral("<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"16\" height=\"16\">"
                             "<rect width=\"16\" height=\"16\" fill=\"")
        + color.name().toLatin1() + QByteArrayLiteral("\"/></svg>\n");
}

}

IconThemeFixture::IconThemeFixture()
{
    // Without a temporary folder nothing is saved or changed, and the destructor returns on the
    // same condition.
    if (!m_dir.isValid())
        return;
    const QString theme = m_dir.path() + QStringLiteral("/icons/") + themeName();
    const struct
    {
        const char* folder;
        const char* context;
        QStringList names;
        QColor color;
    } groups[] = {
        {"places", "Places", {QStringLiteral("folder")}, folderColor()},
        {"mimetypes", "MimeTypes", {QStringLiteral("text-plain"), QStringLiteral("text-x-generic")}, textColor()},
        {"mimetypes", "MimeTypes", {QStringLiteral("image-png"), QStringLiteral("image-x-generic")}, imageColor()},
        {"emblems", "Emblems", {QStringLiteral("emblem-symbolic-link")}, linkEmblemColor()},
    };
    QByteArray index = "[Icon Theme]\nName=" + themeName().toLatin1()
                       + "\nComment=Icons of the tests\nDirectories=scalable/places,scalable/mimetypes,scalable/emblems\n";
    m_valid = true;
    for (const auto& group : groups) {
        const QString dir = theme + QStringLiteral("/scalable/") + QLatin1String(group.folder);
        // The call stands before "&& m_valid", here and below, so that the remaining folders and
        // files are still made after a failure while m_valid stays false.
        m_valid = QDir().mkpath(dir) && m_valid;
        for (const QString& name : group.names)
            m_valid = writeFile(dir + QLatin1Char('/') + name + QStringLiteral(".svg"), squareSvg(group.color)) && m_valid;
    }
    // Each section allows sizes from 8 to 512, so a lookup at 48 pixels is also met by the 16 unit
    // drawing.
    for (const char* folder : {"places", "mimetypes", "emblems"})
        index += QByteArray("\n[scalable/") + folder + "]\nSize=16\nMinSize=8\nMaxSize=512\nType=Scalable\n";
    m_valid = writeFile(theme + QStringLiteral("/index.theme"), index) && m_valid;

    // Kept apart from the value, because qgetenv gives an empty array both for an unset and for an
    // empty variable.
    m_hadDataDirs = qEnvironmentVariableIsSet("XDG_DATA_DIRS");
    m_oldDataDirs = qgetenv("XDG_DATA_DIRS");
    // An unset or empty variable stands for these two folders, so they must be named once the
    // variable is set.
    const QByteArray rest = m_oldDataDirs.isEmpty() ? QByteArray("/usr/local/share:/usr/share") : m_oldDataDirs;
    qputenv("XDG_DATA_DIRS", QFile::encodeName(m_dir.path()) + ':' + rest);
    m_oldThemeName = QIcon::themeName();
    m_oldFallbackThemeName = QIcon::fallbackThemeName();
    m_oldSearchPaths = QIcon::themeSearchPaths();
    m_oldFallbackSearchPaths = QIcon::fallbackSearchPaths();
    QIcon::setThemeSearchPaths({m_dir.path() + QStringLiteral("/icons")});
    QIcon::setFallbackSearchPaths({});
    QIcon::setThemeName(themeName());
    QIcon::setFallbackThemeName(themeName());
}

IconThemeFixture::~IconThemeFixture()
{
    if (!m_dir.isValid())
        return;
    if (m_hadDataDirs)
        qputenv("XDG_DATA_DIRS", m_oldDataDirs);
    else
        qunsetenv("XDG_DATA_DIRS");
    QIcon::setThemeSearchPaths(m_oldSearchPaths);
    QIcon::setFallbackSearchPaths(m_oldFallbackSearchPaths);
    QIcon::setFallbackThemeName(m_oldFallbackThemeName);
    QIcon::setThemeName(m_oldThemeName);
}

QString IconThemeFixture::themeName()
{
    return QStringLiteral("ob-test-icons");
}

}
