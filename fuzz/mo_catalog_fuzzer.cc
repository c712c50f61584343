// The translations' reader on arbitrary bytes: read as a compiled catalogue, and as the text of a
// plural rule. Neither ever crashes, recurses without bound or reads past the input; a catalogue
// that reads answers every lookup with a text, and a rule's form is always one the language has.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "backends/gettext/mo_catalog.h"
#include "backends/gettext/plural_forms.h"
#include "fuzz_check.h"

namespace quillby {
namespace {

using fuzz::check;

constexpr unsigned long counts[] = {0, 1, 2, 3, 5, 11, 21, 101, 111, 1000000, ~0UL};

void checkCatalog(const std::string& bytes) {
  const auto catalog = MoCatalog::parse(bytes, "xx");
  if (!catalog) return;
  for (const char* english : {"Refresh now", "Quit", "a", "%d day"}) {
    check(!catalog->lookup(english).empty(), "a lookup answers a text");
  }
  for (const unsigned long n : counts) {
    check(!catalog->lookupPlural("%d day", "%d days", n).empty(), "a plural answers a text");
  }
}

void checkRule(std::string_view text) {
  const auto rule = PluralForms::parse(text);
  if (!rule) return;
  check(rule->count() >= 1, "a rule has a form");
  for (const unsigned long n : counts) check(rule->formFor(n) < rule->count(), "a form it has");
}

}  // namespace
}  // namespace quillby

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string bytes(reinterpret_cast<const char*>(data), size);
  quillby::checkCatalog(bytes);
  quillby::checkRule(bytes);
  return 0;
}
