/*
 * Gives a test function a private home folder and builds the process-wide objects on it, then
 * takes them down in reverse order. The constructor replaces the home variables before it makes
 * the first object, and the destructor puts them back after the last one is gone. restart() drops
 * and remakes the objects in between but keeps the folder and the translator. When the temporary
 * folder cannot be made there are no objects at all, so isValid() is asked before use.
 */
#include "guisession.h"

#include "applicationservices.h"
#include "guitest.h"
#include "privatecore.h"

#include "core/services/translator.h"
#include "gui/foundation/iconprovider.h"
#include "gui/foundation/preferences.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QStyle>

namespace OB::Test {

namespace {

// Entry i belongs to folders[i] in the constructor, so both lists keep the same order and length.
const char* const homeVariables[] = {"HOME", "XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_STATE_HOME",
                                     "XDG_CACHE_HOME"};

}

GuiSession::GuiSession(bool withPreferences)
{
    if (!m_home.isValid())
        return;
    const QString home = m_home.path();
    const QString folders[] = {home, home + QStringLiteral("/.config"), home + QStringLiteral("/.local/share"),
                               home + QStringLiteral("/.local/state"), home + QStringLiteral("/.cache")};
    for (int i = 0; i < 5; ++i) {
        QDir().mkpath(folders[i]);
        m_savedEnvironment.insert(homeVariables[i], qgetenv(homeVariables[i]));
        qputenv(homeVariables[i], QFile::encodeName(folders[i]));
    }
    m_core = std::make_unique<PrivateCore>();
    m_iconProvider = std::make_unique<IconProvider>();
    if (withPreferences) {
        m_preferences = std::make_unique<Preferences>(nullptr);
        Preferences::load();
    }
    m_translator = std::make_unique<Translator>();
    m_services = std::make_unique<ApplicationServices>();
}

GuiSession::~GuiSession()
{
    // Reset by hand, not left to the members' own destruction, because the look and the
    // environment below are put back only after these objects are gone.
    m_services.reset();
    m_translator.reset();
    // The preferences write what they keep until exit into the store.
    m_preferences.reset();
    m_iconProvider.reset();
    m_core.reset();
    // Loading the preferences sets the application font, style and palette;
    // the next function starts from the pinned ones again.
    QApplication::setStyle(QStringLiteral("Fusion"));
    // Taken from the style set just above, so the style has to come first.
    QApplication::setPalette(QApplication::style()->standardPalette());
    QApplication::setFont(QFont(sansFamily(), sansPointSize()));
    for (auto it = m_savedEnvironment.cbegin(); it != m_savedEnvironment.cend(); ++it)
        qputenv(it.key().constData(), it.value());
}

bool GuiSession::isValid() const
{
    return m_home.isValid() && m_core && m_core->isValid();
}

QString GuiSession::homeDir() const
{
    return m_home.path();
}

void GuiSession::restart(const std::function<void()>& whileStopped)
{
    // Noted before the reset below, so that a session made without preferences comes back without
    // them. The session must be valid, since m_core is null otherwise.
    const bool hadPreferences = m_preferences != nullptr;
    m_services.reset();
    m_preferences.reset();
    m_iconProvider.reset();
    m_core->restart(whileStopped);
    // A new process starts from the desktop's font, not the one the
    // preferences set.
    QApplication::setFont(QFont(sansFamily(), sansPointSize()));
    m_iconProvider = std::make_unique<IconProvider>();
    if (hadPreferences) {
        m_preferences = std::make_unique<Preferences>(nullptr);
        Preferences::load();
    }
    m_services = std::make_unique<ApplicationServices>();
}

}
