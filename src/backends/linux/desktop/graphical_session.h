#pragma once

#include <optional>
#include <string>

// Whether the display a desktop library would connect to is there: Qt aborts the process (and
// leaves a core) when it cannot reach one, so this is asked before Qt is made.
namespace quillby::GraphicalSession {

// What the environment names, as the variables hold it (empty: unset).
struct Names {
  std::string waylandDisplay;
  std::string display;
  std::string runtimeDir;
  std::string qtPlatform;
};

Names fromEnvironment();

// The compositor's socket: WAYLAND_DISPLAY is a path, or a name in XDG_RUNTIME_DIR.
std::string waylandSocketPath(const Names& names);
bool waylandAnswers(const Names& names);
bool xAnswers(const std::string& display);

enum class Reach { reachable, notNamed, notAnswering };
Reach reach(const Names& names);

}  // namespace quillby::GraphicalSession
