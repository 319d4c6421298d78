// The operations front end as a recording fake. The theme change, a thin
// wrapper over the GUI preferences, does its work; the others only record. A message
// the real operation would show is recorded as "Operations::warning" with its
// text.

#include "fakelog.h"

#include "core/services/command.h"
#include "gui/foundation/preferences.h"
#include "gui/operations/operations.h"

namespace OB {

namespace {

// Adds the prefix shared with resultOf(): "runCommand" is logged as "Operations::runCommand", the
// same key under which the test sets its result.
void record(const char* function, const QVariantList& arguments, QWidget* parent = nullptr)
{
    Test::FakeLog::record(QLatin1String("Operations::") + QLatin1String(function), arguments, parent);
}

void warn(const QString& text, QWidget* parent)
{
    // Logged as a call of its own, so a test can count warnings apart from the operation that
    // caused them.
    Test::FakeLog::record(QStringLiteral("Operations::warning"), {text}, parent);
}

QVariant resultOf(const char* function)
{
    // Without a set result this is invalid, which toBool() turns into false, so runCommand() and
    // restartApplication() report failure by default.
    return Test::FakeLog::result(QLatin1String("Operations::") + QLatin1String(function));
}

template <class T>
QVariant value(const T& v)
{
    return QVariant::fromValue(v);
}

}

void Operations::showItemToolTip(const QPoint& globalPos, const PathInfo& item, DirContentInfo content, bool preview)
{
    // Both overloads share one name in the log. This one records four arguments and no widget, the
    // other three arguments and the parent.
    record("showItemToolTip", {globalPos, value(item), value(content), preview});
}

void Operations::showItemToolTip(const QPoint& globalPos, const Path& item, bool preview, QWidget* parent)
{
    record("showItemToolTip", {globalPos, value(item), preview}, parent);
}

Dialog* Operations::showPredefinedFilterPreferences(QWidget* parent)
{
    record("showPredefinedFilterPreferences", {}, parent);
    // No dialog is made, so callers get null.
    return nullptr;
}

void Operations::openTerminal(Path folder, QWidget* parent)
{
    record("openTerminal", {value(folder)}, parent);
}

void Operations::transformImage(const PathInfo& image, const Paths& images, QWidget* parent)
{
    record("transformImage", {value(image), value(images)}, parent);
}

bool Operations::runCommand(const Path& item, const Path& folder, const Command& command, QWidget* parent)
{
    // The command is recorded by its label alone, so two commands with equal labels look the same
    // in the log.
    record("runCommand", {value(item), value(folder), command.label()}, parent);
    return resultOf("runCommand").toBool();
}

void Operations::setTheme(const QString& theme, QWidget* parent)
{
    record("setTheme", {theme}, parent);
    // Choosing the current theme again is recorded but applies nothing and cannot warn.
    if (theme == Preferences::applicationTheme.value())
        return;
    // A failure leaves two records in this order: "Operations::setTheme" with the theme, then
    // "Operations::warning" with the text naming it.
    if (!Preferences::applyTheme(theme))
        warn(QStringLiteral("Setting theme \"%1\" failed.").arg(theme), parent);
}

bool Operations::restartApplication(QWidget* parent)
{
    record("restartApplication", {}, parent);
    return resultOf("restartApplication").toBool();
}

}
