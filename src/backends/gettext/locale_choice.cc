/*
 * Picks the language of the message catalogue from the locale variables. chooseCatalogLanguage()
 * settles the locale first, then goes through the candidate names and asks the caller's shipped
 * function about them until it accepts one. The candidates are views into the caller's variables;
 * the chosen one is returned as a string of its own.
 */
#include "backends/gettext/locale_choice.h"

#include <cstdlib>
#include <vector>

namespace quillby {
namespace {

bool isPlainC(std::string_view name) {
  return name.empty() || name == "C" || name == "POSIX";
}

// "pt_BR.UTF-8@euro" as "pt_BR".
std::string_view withoutEncoding(std::string_view name) {
  return name.substr(0, name.find_first_of(".@"));
}

// Empty items are dropped: ":fr::de" gives "fr" and "de", and ":" gives nothing, so the locale is
// used instead.
std::vector<std::string_view> listed(std::string_view list) {
  std::vector<std::string_view> names;
  while (!list.empty()) {
    const auto colon = list.find(':');
    const auto name = list.substr(0, colon);
    if (!name.empty()) names.push_back(name);
    // Without this the last name would loop forever: npos + 1 wraps to 0 and removes nothing.
    if (colon == std::string_view::npos) break;
    list.remove_prefix(colon + 1);
  }
  return names;
}

std::string variable(const char* name) {
  // NOLINTNEXTLINE(concurrency-mt-unsafe): read at start, before any thread.
  const char* value = std::getenv(name);
  return value ? value : "";
}

}  // namespace

LocaleVariables LocaleVariables::fromEnvironment() {
  return {variable("LANGUAGE"), variable("LC_ALL"), variable("LC_MESSAGES"), variable("LANG")};
}

std::optional<std::string> chooseCatalogLanguage(
    const LocaleVariables& variables, const std::function<bool(std::string_view)>& shipped) {
  const std::string& locale = !variables.all.empty()        ? variables.all
                              : !variables.messages.empty() ? variables.messages
                                                            : variables.lang;
  if (isPlainC(locale)) return std::nullopt;
  auto names = listed(variables.language);
  if (names.empty()) names.push_back(locale);
  for (const auto name : names) {
    const auto whole = withoutEncoding(name);
    const auto language = whole.substr(0, whole.find('_'));
    // Ends the whole search, not just this name: with "fr:en:de" and no French catalogue, "de" is
    // never tried.
    if (isPlainC(whole) || language == "en") return std::nullopt;
    if (shipped(whole)) return std::string(whole);
    if (language != whole && shipped(language)) return std::string(language);
  }
  return std::nullopt;
}

}  // namespace quillby
