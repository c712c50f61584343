#pragma once

#include <filesystem>

// The user's folders as the XDG Base Directory rules name them, read from the environment at each
// call. A relative XDG value is ignored, as the rules ask.
namespace quillby::XdgPaths {
std::filesystem::path home();
// $XDG_CONFIG_HOME, else ~/.config.
std::filesystem::path configHome();
// $XDG_DATA_HOME, else ~/.local/share.
std::filesystem::path dataHome();
// $XDG_STATE_HOME, else ~/.local/state.
std::filesystem::path stateHome();
// The application's settings, which the tray application and the commands share.
std::filesystem::path settingsFile();
}  // namespace quillby::XdgPaths
