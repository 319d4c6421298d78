#pragma once

#include <memory>

namespace OB {
class Commands;
class HelpManager;
class ImageViewerPreferences;
class ShortcutManager;
}

namespace OB::Test {

// The process-wide GUI services that the application object owns, made in
// its order on the session's core objects (image viewer settings loaded, user
// commands, help manager, key shortcuts, then the stored commands loaded) and deleted in reverse, before
// the core objects: the shortcut table writes the store as it goes.
// OB::Application::shortcutManager() answers with this table.
class ApplicationServices
{
public:
    ApplicationServices();
    ~ApplicationServices();

    ShortcutManager* shortcutManager() const { return m_shortcutManager.get(); }
    ImageViewerPreferences* imageViewerPreferences() const { return m_imageViewerPreferences.get(); }

private:
    std::unique_ptr<ImageViewerPreferences> m_imageViewerPreferences;
    std::unique_ptr<Commands> m_commands;
    std::unique_ptr<HelpManager> m_helpManager;
    std::unique_ptr<ShortcutManager> m_shortcutManager;
};

}
