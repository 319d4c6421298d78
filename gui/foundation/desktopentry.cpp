/*
 * Finds application entries in the XDG data folders, reads values from them and turns an Exec
 * value into a plain command line. Text passes through two layers of escapes in a fixed order:
 * readValue() undoes those of the string value, then splitExec() undoes those of the quoting.
 * withoutFieldCodes() works on the split arguments, and commandWithoutFieldCodes() runs the whole
 * chain.
 */
#include "gui/foundation/desktopentry.h"

#include "core/paths/commandline.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace OB {

namespace {

// The escapes of a string value: \s, \n, \t, \r and \\. Others stay as they
// are, for the quoting rules of the command line read next.
QString unescapeValue(const QString& value)
{
    QString result;
    result.reserve(value.size());
    for (qsizetype i = 0; i < value.size(); ++i) {
        const QChar c = value.at(i);
        // A backslash at the very end has nothing to escape and is kept.
        if (c != QLatin1Char('\\') || i + 1 == value.size()) {
            result += c;
            continue;
        }
        const QChar next = value.at(++i);
        switch (next.unicode()) {
        case 's':
            result += QLatin1Char(' ');
            break;
        case 'n':
            result += QLatin1Char('\n');
            break;
        case 't':
            result += QLatin1Char('\t');
            break;
        case 'r':
            result += QLatin1Char('\r');
            break;
        case '\\':
            result += QLatin1Char('\\');
            break;
        default:
            // The backslash stays with its character, so that \" reaches splitExec() intact. In a
            // file, "cost \\$5" becomes "cost \$5" here and the argument cost $5 there.
            result += c;
            result += next;
        }
    }
    return result;
}

}

QStringList DesktopEntry::applicationFolders()
{
    QString home = qEnvironmentVariable("XDG_DATA_HOME");
    if (home.isEmpty())
        home = QDir::homePath() + QStringLiteral("/.local/share");
    QString dirs = qEnvironmentVariable("XDG_DATA_DIRS");
    if (dirs.isEmpty())
        dirs = QStringLiteral("/usr/local/share:/usr/share");

    QStringList folders;
    const QStringList dataDirs = QStringList{home} + dirs.split(QLatin1Char(':'), Qt::SkipEmptyParts);
    for (const QString& dir : dataDirs) {
        if (!QDir::isAbsolutePath(dir))
            continue;
        // Cleaned before the comparison, so that /usr/share/ and /usr/share count as one folder. A
        // duplicate keeps its first, stronger place in the order.
        const QString folder = QDir::cleanPath(dir) + QStringLiteral("/applications");
        if (!folders.contains(folder))
            folders.append(folder);
    }
    return folders;
}

QString DesktopEntry::findApplication(const QString& id)
{
    // Refusing a slash keeps the lookup directly inside the application folders; a null character
    // or a leading dot is refused too.
    if (!id.endsWith(QLatin1String(".desktop")) || id.contains(QLatin1Char('/')) || id.contains(QChar())
        || id.startsWith(QLatin1Char('.'))) {
        return QString();
    }
    const QStringList folders = applicationFolders();
    for (const QString& folder : folders) {
        const QString fileName = folder + QLatin1Char('/') + id;
        if (QFileInfo(fileName).isFile())
            return fileName;
    }
    return QString();
}

QString DesktopEntry::readExec(const QString& fileName)
{
    return readValue(fileName, QStringLiteral("Exec"));
}

QString DesktopEntry::readValue(const QString& fileName, const QString& key)
{
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly))
        return QString();
    bool inEntryGroup = false;
    bool entryGroupSeen = false;
    while (!file.atEnd()) {
        const QString line = QString::fromUtf8(file.readLine()).trimmed();
        if (line.isEmpty() || line.startsWith(QLatin1Char('#')))
            continue;
        if (line.startsWith(QLatin1Char('['))) {
            // The keys of the other groups (actions) describe other commands.
            if (entryGroupSeen)
                break;
            // Groups before the entry group are passed over. Once it has been seen, the next group
            // header ends the reading.
            inEntryGroup = line == QLatin1String("[Desktop Entry]");
            entryGroupSeen = inEntryGroup;
            continue;
        }
        if (!inEntryGroup)
            continue;
        // The first equals sign separates, so the value may hold more of them. The key must match
        // in full: a localized Name[de] is not taken for Name. The first match wins.
        const qsizetype equals = line.indexOf(QLatin1Char('='));
        if (equals > 0 && QStringView(line).left(equals).trimmed() == key)
            return unescapeValue(line.mid(equals + 1).trimmed());
    }
    return QString();
}

// Walks the text once with two flags: `quoted` inside double quotes, `inArgument` once an argument
// has begun. Quotes may open in the middle of an argument: --title="a b"c gives the single
// argument --title=a bc.
QStringList DesktopEntry::splitExec(const QString& exec)
{
    static const QString escapedInQuotes = QStringLiteral("\"`$\\");
    QStringList arguments;
    QString argument;
    bool inArgument = false;
    bool quoted = false;
    for (qsizetype i = 0; i < exec.size(); ++i) {
        const QChar c = exec.at(i);
        if (quoted) {
            if (c == QLatin1Char('\\') && i + 1 < exec.size() && escapedInQuotes.contains(exec.at(i + 1)))
                argument += exec.at(++i);
            else if (c == QLatin1Char('"'))
                quoted = false;
            else
                argument += c;
        } else if (c == QLatin1Char(' ') || c == QLatin1Char('\t')) {
            // Several blanks in a row add no empty arguments, because the flag is already cleared
            // after the first one.
            if (inArgument)
                arguments.append(argument);
            argument.clear();
            inArgument = false;
        } else {
            if (c == QLatin1Char('"'))
                quoted = true;
            else
                argument += c;
            // Set by an opening quote as well, so that "" counts as an empty argument.
            inArgument = true;
        }
    }
    if (quoted)
        return QStringList();
    if (inArgument)
        arguments.append(argument);
    return arguments;
}

QStringList DesktopEntry::withoutFieldCodes(const QStringList& arguments)
{
    // One field code drops its whole argument: --file=%f disappears, while 50%% becomes 50%. A
    // single % at the end counts as a field code too.
    QStringList result;
    for (const QString& argument : arguments) {
        QString plain;
        bool hasFieldCode = false;
        for (qsizetype i = 0; i < argument.size() && !hasFieldCode; ++i) {
            if (argument.at(i) != QLatin1Char('%'))
                plain += argument.at(i);
            else if (i + 1 < argument.size() && argument.at(i + 1) == QLatin1Char('%'))
                plain += argument.at(++i);
            else
                hasFieldCode = true;
        }
        if (!hasFieldCode)
            result.append(plain);
    }
    return result;
}

QString DesktopEntry::commandWithoutFieldCodes(const QString& fileName)
{
    QStringList words;
    // Codes are removed after splitting, so each one takes exactly its own argument with it. A
    // missing file or key reads as an empty Exec value and ends as an empty command.
    const QStringList arguments = withoutFieldCodes(splitExec(readExec(fileName)));
    for (const QString& argument : arguments) {
        // A command line has no empty words.
        if (!argument.isEmpty())
            words.append(CommandLine::splitCommandWord(argument));
    }
    return words.join(QLatin1Char(' '));
}

}
