#pragma once

#include <QByteArray>
#include <QColor>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

namespace OB::Test {

// A tiny icon theme, made in a folder first in XDG_DATA_DIRS and made the
// toolkit's theme and only search path while the object lives, so that icon
// lookups find its icons and never the host's. Each icon is a square of one
// colour: folder blue, text green, image red, link emblem black.
class IconThemeFixture
{
public:
    IconThemeFixture();
    ~IconThemeFixture();

    IconThemeFixture(const IconThemeFixture&) = delete;
    IconThemeFixture& operator=(const IconThemeFixture&) = delete;

    bool isValid() const { return m_valid; }
    static QString themeName();
    // The folder that holds "icons/<theme>".
    QString dataDir() const { return m_dir.path(); }

    static QColor folderColor() { return QColor(0, 0, 255); }
    static QColor textColor() { return QColor(0, 160, 0); }
    static QColor imageColor() { return QColor(255, 0, 0); }
    static QColor linkEmblemColor() { return QColor(0, 0, 0); }

private:
    QTemporaryDir m_dir;
    bool m_valid = false;
    bool m_hadDataDirs = false;
    QByteArray m_oldDataDirs;
    QString m_oldThemeName;
    QString m_oldFallbackThemeName;
    QStringList m_oldSearchPaths;
    QStringList m_oldFallbackSearchPaths;
};

}
