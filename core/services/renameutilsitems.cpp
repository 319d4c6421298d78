/*
 * Works out and checks new names for items without renaming anything. Both batch functions hand a
 * per-item name maker to one shared loop, which checks each result and stops at the first bad one,
 * so a caller gets either a name for every path, in the same order, or an empty list. The check of
 * a single typed name or pattern stands apart and answers with a message, empty when the name
 * passes.
 */
#include "core/services/renameutils.h"

#include "core/paths/filenamecodec.h"
#include "core/paths/nameutils.h"

#include <QCoreApplication>

namespace OB {

namespace {

QString invalidNewNameMessage(const QString& name, const Path& item)
{
    return QCoreApplication::translate("QObject", "The pattern gives the invalid name \"%1\" for \"%2\".")
        .arg(FileNameCodec::displayText(name), FileNameCodec::displayText(item.name()));
}

// The new name of every item from `nameOf(index, failure)`; nothing, with
// the error told, when one of them fails or is no valid name.
template <class NameOf>
QStringList newNames(const Paths& paths, QString* error, NameOf nameOf)
{
    QStringList names;
    names.reserve(paths.size());
    for (qsizetype i = 0; i < paths.size(); ++i) {
        QString failure;
        const QString name = nameOf(i, failure);
        // A failure already told by `nameOf` is kept, since it says more than the general message
        // about an invalid name.
        if (failure.isEmpty() && !NameUtils::isValidNewName(name))
            failure = invalidNewNameMessage(name, paths.at(i));
        if (!failure.isEmpty()) {
            if (error)
                *error = failure;
            // Names gathered so far are dropped. An empty `paths` also gives an empty list, so
            // only the error text tells the two cases apart.
            return {};
        }
        names.append(name);
    }
    // Clears text left from an earlier call, which would otherwise read as a failure.
    if (error)
        error->clear();
    return names;
}

}

QString RenameUtils::validateName(const QString& name, bool isPattern, bool allowColon)
{
    if (isPattern && !RenameUtils::validateRenamePattern(name))
        return QCoreApplication::translate("QObject", "Invalid name pattern.");
    // These name no item of their own: an empty name is the folder itself, and
    // "." and ".." are the folder and its parent.
    if (name.isEmpty())
        return QCoreApplication::translate("QObject", "Name is empty.");
    if (name == QLatin1String(".") || name == QLatin1String(".."))
        return QCoreApplication::translate("QObject", "\"%1\" is not a valid name.")
            .arg(FileNameCodec::displayText(name));
    QString invalid = QStringLiteral("\"<>|/?");
    if (!allowColon)
        invalid += QLatin1Char(':');
    if (!isPattern)
        invalid += QLatin1Char('*');
    // The order of `invalid` decides which character is told, not the place in the name: "a?b<c"
    // is refused for "<".
    for (const QChar c : std::as_const(invalid)) {
        if (name.contains(c))
            return QCoreApplication::translate("QObject", "Name contains invalid character \"%1\".").arg(c);
    }
    if (name.contains(QChar(0)))
        return QCoreApplication::translate("QObject", "Name contains a null character.");
    return QString();
}

QStringList RenameUtils::renameItemsSimple(const Paths& paths, const QString& pattern, QString* error)
{
    // The maker never sets a failure here, so only the validity check can stop the loop.
    return newNames(paths, error, [&](qsizetype i, QString&) {
        return RenameUtils::applyRenamePattern(paths.at(i).name(), pattern);
    });
}

QStringList RenameUtils::renameItems(const Paths& paths, const QString& expression, QString* error)
{
    RenameTerm term;
    const RenameParseResult parsed = term.parseExpression(expression);
    if (!parsed.isOk()) {
        // Renaming every item to the text before the error would be a surprise.
        if (error)
            *error = RenameUtils::parseErrorMessage(parsed);
        return {};
    }
    // The expression is parsed once and the same term evaluated for each item with its index from
    // 0, so `evalFailed()` is asked right after each `eval()`.
    return newNames(paths, error, [&](qsizetype i, QString& failure) {
        const QString name = term.eval(paths.at(i), int(i));
        if (term.evalFailed())
            failure = QCoreApplication::translate("QObject", "The counter for \"%1\" does not fit in a number.")
                          .arg(FileNameCodec::displayText(paths.at(i).name()));
        return name;
    });
}

}
