#pragma once

#include <QByteArray>
#include <QHash>
#include <QString>
#include <QTemporaryDir>

#include <functional>
#include <memory>

namespace OB {
class IconProvider;
class Preferences;
class Translator;
}

namespace OB::Test {

class ApplicationServices;
class PrivateCore;

// What one test function of a GUI test runs in: a home folder with its XDG
// folders of its own, a fresh settings store and the core object set on it.
// Made before each test function and dropped after it, so that nothing one
// function writes (settings, history, the configuration folder) reaches the
// next; the record and state of the fakes start empty too. The icon provider
// is made, then the GUI preferences are made and loaded on that store, as
// start-up does, and the application object's services (ApplicationServices)
// stand on both. Tests of the preferences object itself ask for no
// preferences, so that nothing loaded before the test touches the store, the
// application font, style or palette; each session ends with the pinned ones.
// The interface translator stands beside them, as the application makes it, so
// that windows and pages bind their texts to the language.
class GuiSession
{
public:
    explicit GuiSession(bool withPreferences = true);
    ~GuiSession();

    bool isValid() const;
    QString homeDir() const;

    // The next start of the program: the process-wide objects are destroyed,
    // which writes the store, and made again on the same store; `whileStopped`
    // runs in between (see PrivateCore::restart). The translator stays, since
    // it keeps nothing of its own.
    void restart(const std::function<void()>& whileStopped = {});

private:
    QTemporaryDir m_home;
    QHash<QByteArray, QByteArray> m_savedEnvironment;
    std::unique_ptr<PrivateCore> m_core;
    std::unique_ptr<IconProvider> m_iconProvider;
    std::unique_ptr<Preferences> m_preferences;
    std::unique_ptr<Translator> m_translator;
    std::unique_ptr<ApplicationServices> m_services;
};

}
