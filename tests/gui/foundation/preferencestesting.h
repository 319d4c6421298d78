#pragma once

#include "guitest.h"

#include "gui/foundation/preferences.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <memory>

namespace OB::Test {

// Writes the file whole, making its folder first.
bool writeFile(const QString& path, const QByteArray& content);
// The whole file; empty when it cannot be read.
QByteArray readFile(const QString& path);

// An environment variable set, or unset for a null value, while the object
// lives.
class ScopedEnvironmentVariable
{
public:
    ScopedEnvironmentVariable(const char* name, const QString& value);
    ~ScopedEnvironmentVariable();

private:
    QByteArray m_name;
    QByteArray m_saved;
    bool m_wasSet;
};

// PATH holding only the fake programs and "which", so that the desktop
// programs the machine happens to have are not found.
class RestrictedPath
{
public:
    RestrictedPath();
    bool isValid() const { return m_valid; }

private:
    QTemporaryDir m_dir;
    std::unique_ptr<ScopedEnvironmentVariable> m_path;
    bool m_valid = false;
};

// Every message of the toolkit's log while the object lives, instead of the
// test's output.
class MessageLog
{
public:
    MessageLog();
    ~MessageLog();

    QStringList messages(QtMsgType type) const;

private:
    static void handler(QtMsgType type, const QMessageLogContext& context, const QString& text);

    QtMessageHandler m_previous;
    QList<QPair<QtMsgType, QString>> m_messages;
};

// A test of the GUI preferences: each function starts with a restricted PATH,
// an empty store and no preferences object; the application's font, icon
// theme and the preferences' hooks are put back afterwards.
class PreferencesTest : public GuiTest
{
    Q_OBJECT

protected:
    void initFunction() override;
    void cleanupFunction() override;

    // Replaces the settings file by these lines and starts the program again
    // on it, without a preferences object.
    void startWith(const QByteArray& ini);
    // A new preferences object, loaded.
    void loadPreferences();
    // Destroys the preferences object, which writes what it keeps until exit.
    void dropPreferences();

    // Calls of the hooks, by name, in order.
    QStringList m_hookCalls;

private:
    std::unique_ptr<RestrictedPath> m_path;
    std::unique_ptr<Preferences> m_preferences;
};

}
