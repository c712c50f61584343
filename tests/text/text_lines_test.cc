/*
 * Compares linesOf with std::getline over the same inputs, then checks trimmed against a table of
 * expected results.
 */
#include "text/text_lines.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

namespace quillby {
namespace {

using namespace std::string_literals;

// The reference answer: a final newline ends the last line without starting another, so "a\n"
// gives one line, "\n" one empty line and "" none. Carriage returns stay in the line.
std::vector<std::string> getlineLines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

TEST(TextLinesTest, SplitsLinesAsGetlineDoes) {
  for (const std::string& text :
       {""s, "\n"s, "\n\n"s, "a"s, "a\n"s, "a\nb"s, "a\n\nb\n"s, "a\r\nb\r\n"s, " \t\n x "s}) {
    const auto lines = linesOf(text);
    EXPECT_EQ(std::vector<std::string>(lines.begin(), lines.end()), getlineLines(text))
        << '"' << text << '"';
  }
}

TEST(TextLinesTest, TrimsBlanksAtEitherEndAndALinesCarriageReturn) {
  struct Case {
    std::string text;
    std::string trimmed;
  };
  // A carriage return is dropped at the end, together with blanks before it, but kept at the
  // front; a newline is not trimmed.
  const std::vector<Case> cases = {
      {"", ""},
      {" \t \r", ""},
      {"key", "key"},
      {"  80%", "80%"},
      {"\tkey = value \t\r", "key = value"},
      {"a  b", "a  b"},
      {"value\r", "value"},
      {"\rvalue", "\rvalue"},
      {"line\n", "line\n"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(trimmed(c.text), c.trimmed) << '"' << c.text << '"';
  }
}

}  // namespace
}  // namespace quillby
