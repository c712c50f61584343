#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace quillby {

// The locale variables that choose the language of messages, as the environment has them (unset
// and empty alike read as empty).
struct LocaleVariables {
  std::string language;  // LANGUAGE: a list, "fr:de", of languages in the order preferred
  std::string all;       // LC_ALL
  std::string messages;  // LC_MESSAGES
  std::string lang;      // LANG

  // As the process's environment has them now.
  static LocaleVariables fromEnvironment();
};

// The catalogue to show, chosen the standard way: the locale is the first of LC_ALL, LC_MESSAGES
// and LANG that is set; C or POSIX (or none) means the untranslated English, whatever LANGUAGE
// says, so that LC_ALL=C gives a report anyone can read (C.UTF-8 is no such exception: it names an
// encoding, and stands in for a locale that is not installed). Otherwise LANGUAGE's list, when set,
// is tried in order, else the locale alone. A name is tried whole without its encoding and modifier
// ("pt_BR.UTF-8" as "pt_BR"), then as its language alone ("de_AT" as "de"); English, C or POSIX
// ends the search with English. Pure: which catalogues exist is asked of shipped. None is English.
std::optional<std::string> chooseCatalogLanguage(
    const LocaleVariables& variables, const std::function<bool(std::string_view)>& shipped);

}  // namespace quillby
