#pragma once

#include "guitest.h"
#include "messagelog.h"
#include "restrictedpath.h"
#include "scopedenvironmentvariable.h"
#include "testfiles.h"

#include "gui/foundation/preferences.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <memory>

namespace OB::Test {

// A test of the GUI preferences: each function starts with a restricted PATH,
// an empty store and no preferences object; the application's font, icon
// theme and the preferences' hooks are put back afterwards.
class PreferencesTest : public GuiTest
{
    Q_OBJECT

protected:
    bool sessionHasPreferences() const override { return false; }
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
