/*
 * Feeds plain text to jsonString and compares the result, enclosing quotes included, with the
 * literal written beside it.
 */
#include "text/json_string.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace quillby {
namespace {

using namespace std::string_literals;

// What any JSON reader takes back as the same text.
TEST(JsonStringTest, QuotesAndEscapesWhatJsonReservesAndPassesUtf8) {
  struct Case {
    std::string text;
    std::string json;
  };
  const std::vector<Case> cases = {
      {"", R"("")"},
      {"Headset battery: 80%", R"("Headset battery: 80%")"},
      {R"(say "hi")", R"("say \"hi\"")"},
      {R"(C:\path)", R"("C:\\path")"},
      {"one\ntwo\r\tthree", R"("one\ntwo\r\tthree")"},
      {"\x01\x1f"s + "\0"s, R"("\u0001\u001f\u0000")"},
      {"80\u00a0%, \u0431\u0430\u0442\u0430\u0440\u0435\u044f",
       "\"80\u00a0%, \u0431\u0430\u0442\u0430\u0440\u0435\u044f\""},
      {"/ and \x7f stay", "\"/ and \x7f stay\""},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(jsonString(c.text), c.json) << c.json;
  }
}

}  // namespace
}  // namespace quillby
