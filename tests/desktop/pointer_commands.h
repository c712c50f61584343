#pragma once

#include <wayland-client.h>

#include <functional>
#include <iostream>
#include <optional>
#include <string>

// The desktop checks' pointers take one command a line on standard input and answer each with
// "ok" once the compositor has it, or "error" (the reason on standard error), after a first
// "ready". Returns the exit status: 0, 2 after a command that failed, 1 if the compositor went.
inline int servePointerCommands(
    wl_display* display, const std::string& name,
    const std::function<std::optional<std::string>(const std::string&)>& run) {
  std::cout << "ready" << std::endl;
  int status = 0;
  for (std::string line; std::getline(std::cin, line);) {
    if (line.empty()) continue;
    if (const auto error = run(line)) {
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
