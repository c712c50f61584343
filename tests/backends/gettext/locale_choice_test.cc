#include "backends/gettext/locale_choice.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

namespace quillby {
namespace {

TEST(LocaleChoice, TheStandardOrderAmongTheLanguagesShipped) {
  const std::set<std::string_view> shipped{"de", "fr", "es", "it", "pt_BR", "ru"};
  const auto isShipped = [&](std::string_view name) { return shipped.contains(name); };
  struct Case {
    LocaleVariables variables;  // LANGUAGE, LC_ALL, LC_MESSAGES, LANG
    std::optional<std::string> chosen;
  };
  const Case cases[] = {
      // Nothing set, C and POSIX: English, whatever LANGUAGE says.
      {{}, std::nullopt},
      {{"de", "", "", ""}, std::nullopt},
      {{"de", "C", "", "de_DE.UTF-8"}, std::nullopt},
      {{"de", "", "POSIX", ""}, std::nullopt},
      {{"", "", "", "C.UTF-8"}, std::nullopt},
      // A locale alone.
      {{"", "", "", "de_DE.UTF-8"}, "de"},
      {{"", "", "", "fr_CA"}, "fr"},
      {{"", "", "", "pt_BR.UTF-8"}, "pt_BR"},
      {{"", "", "", "ru_RU.UTF-8@latin"}, "ru"},
      // LC_ALL, then LC_MESSAGES, then LANG.
      {{"", "it_IT.UTF-8", "de_DE.UTF-8", "fr_FR.UTF-8"}, "it"},
      {{"", "", "de_DE.UTF-8", "fr_FR.UTF-8"}, "de"},
      // LANGUAGE first, in its own order, once the locale is not C.
      {{"fr:de", "", "", "de_DE.UTF-8"}, "fr"},
      {{"nl:de", "", "", "C.UTF-8"}, "de"},
      {{"::es::", "", "", "C.UTF-8"}, "es"},
      {{"es_MX", "", "", "en_US.UTF-8"}, "es"},
      // English, or only languages that are not shipped, give English.
      {{"en_GB:de", "", "", "de_DE.UTF-8"}, std::nullopt},
      {{"nl:sv", "", "", "de_DE.UTF-8"}, std::nullopt},
      {{"", "", "", "en_US.UTF-8"}, std::nullopt},
      {{"", "", "", "ja_JP.UTF-8"}, std::nullopt},
      // Portuguese of Portugal is not Brazil's.
      {{"", "", "", "pt_PT.UTF-8"}, std::nullopt},
  };
  for (const auto& c : cases) {
    const auto& v = c.variables;
    EXPECT_EQ(chooseCatalogLanguage(v, isShipped), c.chosen)
        << "LANGUAGE=" << v.language << " LC_ALL=" << v.all << " LC_MESSAGES=" << v.messages
        << " LANG=" << v.lang;
  }
}

}  // namespace
}  // namespace quillby
