/*
 * Hands the starter's environment to a second run of the current test and takes it over there. The
 * starter packs the step, its folders and its settings path into variables with names of their
 * own; in the child, step() reads the first and join() copies the rest into place.
 */
#include "otherinstance.h"

#include <QDir>
#include <QFileInfo>
#include <QHash>
#include <QSettings>

namespace OB::Test {

namespace {

const QString stepVariable = QStringLiteral("OB_TEST_OTHER_INSTANCE_STEP");
const QString settingsVariable = QStringLiteral("OB_TEST_OTHER_INSTANCE_SETTINGS");
// The runtime folder too: instances of one account share it while they run.
const char* const sharedVariables[] = {"HOME",           "XDG_CONFIG_HOME", "XDG_DATA_HOME",
                                       "XDG_STATE_HOME", "XDG_CACHE_HOME",  "XDG_RUNTIME_DIR"};

// Where the other process finds the starter's value of a variable.
QString passedName(const char* variable)
{
    // For example, HOME travels as OB_TEST_OTHER_INSTANCE_HOME, so the child's own HOME stays
    // untouched until join().
    return QStringLiteral("OB_TEST_OTHER_INSTANCE_") + QString::fromLatin1(variable);
}

}

QString OtherInstance::step()
{
    return qEnvironmentVariable(qPrintable(stepVariable));
}

void OtherInstance::join()
{
    for (const char* variable : sharedVariables)
        qputenv(variable, qgetenv(qPrintable(passedName(variable))));
    // QSettings::setPath() does not affect QSettings objects that already exist, so this has to
    // come before the store is opened.
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope,
                       qEnvironmentVariable(qPrintable(settingsVariable)));
}

namespace {

QHash<QString, QString> otherInstanceVariables(const QString& step)
{
    QHash<QString, QString> variables{{stepVariable, step}};
    for (const char* variable : sharedVariables)
        variables.insert(passedName(variable), qEnvironmentVariable(variable));
    // The store is "<folder>/<organisation>/<application>.conf".
    QDir folder = QFileInfo(QSettings().fileName()).dir();
    // One level up from the organisation folder: /tmp/s/Org/App.conf gives /tmp/s. QSettings
    // appends the organisation and application itself, so passing /tmp/s/Org would lead to another
    // file.
    folder.cdUp();
    variables.insert(settingsVariable, folder.path());
    return variables;
}

}

ChildRun OtherInstance::run(const QString& step)
{
    return runCurrentTestInChild(otherInstanceVariables(step));
}

void OtherInstance::start(const QString& step, QProcess& process)
{
    startCurrentTestInChild(otherInstanceVariables(step), process);
}

ChildRun OtherInstance::finish(QProcess& process)
{
    return finishChild(process);
}

}
