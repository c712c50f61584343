#pragma once

#include <linux/input-event-codes.h>
#include <wayland-client.h>

#include <cstdint>
#include <functional>
#include <iostream>
#include <optional>
#include <sstream>
#include <string>

// What a desktop check's pointer does with a compositor's own protocol.
struct PointerHands {
  // Moves to x, y on the desktop; an error text when the place is not on it.
  std::function<std::optional<std::string>(long x, long y)> move;
  std::function<void(std::uint32_t button, wl_pointer_button_state state)> button;
};

// Carries out one command line ("move X Y", or "press", "release" or "click" with "left", "right"
// or "middle"); an error text when it cannot be read.
inline std::optional<std::string> runPointerCommand(const std::string& line,
                                                    const PointerHands& hands) {
  std::istringstream words(line);
  std::string verb;
  words >> verb;
  if (verb == "move") {
    long x = -1, y = -1;
    if (!(words >> x >> y)) return "move wants X and Y";
    return hands.move(x, y);
  }
  std::string name;
  words >> name;
  const std::optional<std::uint32_t> button = name == "left"     ? BTN_LEFT
                                              : name == "right"  ? BTN_RIGHT
                                              : name == "middle" ? BTN_MIDDLE
                                                                 : std::optional<std::uint32_t>();
  if (!button || (verb != "press" && verb != "release" && verb != "click")) {
    return "unknown command: " + line;
  }
  if (verb != "release") hands.button(*button, WL_POINTER_BUTTON_STATE_PRESSED);
  if (verb != "press") hands.button(*button, WL_POINTER_BUTTON_STATE_RELEASED);
  return std::nullopt;
}

// The desktop checks' pointers take one command a line on standard input and answer each with
// "ok" once the compositor has it, or "error" (the reason on standard error), after a first
// "ready". Returns the exit status: 0, 2 after a command that failed, 1 if the compositor went.
inline int servePointerCommands(wl_display* display, const std::string& name,
                                const PointerHands& hands) {
  std::cout << "ready" << std::endl;
  int status = 0;
  for (std::string line; std::getline(std::cin, line);) {
    if (line.empty()) continue;
    if (const auto error = runPointerCommand(line, hands)) {
      std::cerr << name << ": " << *error << '\n';
      status = 2;
      std::cout << "error" << std::endl;
      continue;
    }
    if (wl_display_roundtrip(display) < 0) {
      std::cerr << name << ": the compositor went away\n";
      return 1;
    }
    std::cout << "ok" << std::endl;
  }
  wl_display_disconnect(display);
  return status;
}
