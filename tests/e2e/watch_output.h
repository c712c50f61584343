#pragma once

#include <ostream>
#include <string>
#include <vector>

namespace quillby::e2e {

// What a JSON line of watch shows: its class and its percent.
struct Shown {
  std::string cls;
  std::string percent;
  friend bool operator==(const Shown&, const Shown&) = default;
  friend std::ostream& operator<<(std::ostream& out, const Shown& shown) {
    return out << shown.cls << "/" << shown.percent;
  }
};

// The class and percent of each JSON line, a change of either once.
std::vector<Shown> shownStates(const std::string& out);

// The text's lines, without their ends.
std::vector<std::string> linesOf(const std::string& text);

}  // namespace quillby::e2e
