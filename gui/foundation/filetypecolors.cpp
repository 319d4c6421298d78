/*
 * Parses a colour definition once into a hash with lower-case extensions as keys, which color()
 * then reads with its argument lowered the same way.
 */
#include "gui/foundation/filetypecolors.h"

#include <QStringList>

namespace OB {

void FileTypeColors::setDefinition(const QString& definition)
{
    m_colors.clear();
    const QStringList entries = definition.split(QLatin1Char(';'), Qt::SkipEmptyParts);
    for (const QString& entry : entries) {
        const QStringList parts = entry.split(QLatin1Char(':'));
        if (parts.size() != 2)
            continue;
        const QColor color = QColor::fromString(parts.at(1).trimmed());
        if (!color.isValid())
            continue;
        const QStringList extensions = parts.at(0).split(QLatin1Char(','));
        for (const QString& extension : extensions) {
            const QString key = extension.trimmed().toLower();
            // Keeps the first colour: "jpg:red;jpg:blue" leaves jpg red.
            if (!m_colors.contains(key))
                m_colors.insert(key, color);
        }
    }
}

QColor FileTypeColors::color(const QString& extension) const
{
    // Without definitions, a lookup skips even the lower-casing.
    if (m_colors.isEmpty())
        return QColor();
    return m_colors.value(extension.toLower());
}

}
