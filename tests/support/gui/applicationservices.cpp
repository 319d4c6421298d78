/*
 * Builds the GUI services and hands plain pointers to two of them to FakeApplication. All four
 * exist before the constructor body loads settings and commands and installs the help and viewer
 * hooks.
 */
#include "applicationservices.h"

#include "fakeapplication.h"

#include "core/services/commands.h"
#include "gui/foundation/helpmanager.h"
#include "gui/foundation/shortcutmanager.h"
#include "gui/preferences/imageviewerpreferences.h"
#include "gui/preferences/shortcutpreferencespage.h"
#include "gui/viewers/vieweropeners.h"

namespace OB::Test {

ApplicationServices::ApplicationServices()
    : m_imageViewerPreferences(std::make_unique<ImageViewerPreferences>())
    , m_commands(std::make_unique<Commands>())
    , m_helpManager(std::make_unique<HelpManager>())
    , m_shortcutManager(std::make_unique<ShortcutManager>())
{
    m_imageViewerPreferences->load();
    HelpManager::setLocalHelp(&ShortcutPreferencesPage::showAsHelp);
    FakeApplication::setImageViewerPreferences(m_imageViewerPreferences.get());
    FakeApplication::setShortcutManager(m_shortcutManager.get());
    Commands::load();
    ViewerOpeners::install();
}

ApplicationServices::~ApplicationServices()
{
    // The destructor body runs before the members are deleted, while the pointers given to
    // FakeApplication are still valid.
    FakeApplication::reset();
}

}
