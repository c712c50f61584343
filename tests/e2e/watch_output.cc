/*
 * Splits what watch printed into lines and reduces them to the sequence of states shown.
 */
#include "e2e/watch_output.h"

#include <regex>
#include <sstream>

namespace quillby::e2e {

std::vector<Shown> shownStates(const std::string& out) {
  static const std::regex keys(R"re("class":"([a-z]+)".*"percent":(null|\d+),)re");
  std::vector<Shown> states;
  for (const auto& line : linesOf(out)) {
    std::smatch found;
    Shown shown{"?", line};
    // A line that doesn't match keeps "?" and its whole text.
    if (std::regex_search(line, found, keys)) shown = {found[1], found[2]};
    // Compares with the last state only, so one that returns later is listed again.
    if (states.empty() || !(states.back() == shown)) states.push_back(shown);
  }
  return states;
}

std::vector<std::string> linesOf(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream stream(text);
  for (std::string line; std::getline(stream, line);) lines.push_back(line);
  return lines;
}

}  // namespace quillby::e2e
