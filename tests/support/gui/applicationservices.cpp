#include "applicationservices.h"

#include "fakeapplication.h"

#include "core/services/commands.h"
#include "gui/app/helpmanager.h"
#include "gui/app/shortcutmanager.h"

namespace OB::Test {

ApplicationServices::ApplicationServices()
    : m_commands(std::make_unique<Commands>())
    , m_helpManager(std::make_unique<HelpManager>())
    , m_shortcutManager(std::make_unique<ShortcutManager>())
{
    FakeApplication::setShortcutManager(m_shortcutManager.get());
    Commands::load();
}

ApplicationServices::~ApplicationServices()
{
    FakeApplication::reset();
}

}
