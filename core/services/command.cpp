#include "core/services/command.h"

#include "core/paths/path.h"
#include "core/paths/texts.h"

#include <QStringList>

namespace OB {

bool Command::isValid() const
{
    return !code.isEmpty();
}

QString Command::label() const
{
    if (!title.isEmpty()) {
        const QString text = QString(title).replace(QLatin1Char('*'), code);
        if (!text.isEmpty())
            return text;
    }
    if (!code.isEmpty())
        return code;
    return Texts::get(Texts::Id::Blank);
}

bool Command::matchesFilter(const Path& path) const
{
    if (itemFilter.isEmpty())
        return true;
    const QString extension = path.fileExtension().toLower();
    // Empty pieces are kept on purpose: a doubled blank lets items without an
    // extension (folders included) pass, as the user wrote it.
    const QStringList pieces = itemFilter.toLower().split(QLatin1Char(' '), Qt::KeepEmptyParts);
    return pieces.contains(extension);
}

}
