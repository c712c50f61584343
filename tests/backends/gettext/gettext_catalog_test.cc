/*
 * Checks the choice and reading of a translation catalogue from the process's real environment
 * variables. Each test first builds a guard that clears the locale variables and sets its own,
 * then asks for the user's catalogue and looks texts up in it. The guard must exist before the
 * catalogue is asked for and outlive the lookups, since the environment and the C locale are
 * shared by the whole process.
 */
#include "backends/gettext/gettext_catalog.h"

#include <gtest/gtest.h>

#include <clocale>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

namespace quillby {
namespace {

namespace fs = std::filesystem;

// The process's locale variables, set for one case and put back after it.
class LocaleEnvironment {
 public:
  // A null argument leaves that variable unset. All four are cleared first, so an LC_ALL from the
  // machine running the tests cannot override the LANG of a case.
  LocaleEnvironment(const char* language, const char* lang) {
    for (const char* name : {"LANGUAGE", "LC_ALL", "LC_MESSAGES", "LANG"}) {
      const char* value = std::getenv(name);  // NOLINT(concurrency-mt-unsafe)
      // The value is copied before unsetenv, as the pointer from getenv may not stay valid after
      // it. An unset variable is kept apart from an empty one, so each goes back as it was.
      saved_.emplace_back(name, value ? std::optional<std::string>(value) : std::nullopt);
      unsetenv(name);  // NOLINT(concurrency-mt-unsafe)
    }
    if (language) setenv("LANGUAGE", language, 1);  // NOLINT(concurrency-mt-unsafe)
    if (lang) setenv("LANG", lang, 1);              // NOLINT(concurrency-mt-unsafe)
  }
  ~LocaleEnvironment() {
    for (const auto& [name, value] : saved_) {
      // NOLINTNEXTLINE(concurrency-mt-unsafe)
      value ? setenv(name.c_str(), value->c_str(), 1) : unsetenv(name.c_str());
    }
    // The variables alone do not undo an earlier setlocale, so the message locale goes back to C
    // for the next case.
    std::setlocale(LC_MESSAGES, "C");  // NOLINT(concurrency-mt-unsafe)
  }
  // A copy would put the variables back a second time, perhaps in the middle of another case.
  LocaleEnvironment(const LocaleEnvironment&) = delete;
  LocaleEnvironment& operator=(const LocaleEnvironment&) = delete;

 private:
  std::vector<std::pair<std::string, std::optional<std::string>>> saved_;
};

// The first folder has no catalogues, so every successful lookup also shows that the search goes
// on to the second.
const std::vector<fs::path> folders{"/nonexistent/locale", QUILLBY_TEST_LOCALE_DIR};

TEST(GettextCatalogTest, ReadsTheLanguageEvenWhereItsLocaleIsNotInstalled) {
  // No machine has xx_YY installed: the catalogue is read all the same, in UTF-8.
  const LocaleEnvironment environment(nullptr, "xx_YY.UTF-8");
  const auto catalog = GettextCatalog::forUser(folders);
  ASSERT_NE(catalog, nullptr);
  EXPECT_EQ(catalog->language(), "xx");
  EXPECT_EQ(catalog->lookup("Refresh now"), "Обновить сейчас");
  EXPECT_EQ(catalog->lookup("Not in the catalogue"), "Not in the catalogue");
  EXPECT_EQ(catalog->lookupPlural("%d day", "%d days", 1), "%d день");
  EXPECT_EQ(catalog->lookupPlural("%d day", "%d days", 3), "%d дня");
  EXPECT_EQ(catalog->lookupPlural("%d day", "%d days", 5), "%d дней");
  EXPECT_EQ(catalog->lookupPlural("%d day", "%d days", 21), "%d день");
}

TEST(GettextCatalogTest, FollowsLanguageOverTheLocale) {
  // There is no nl catalogue, so the list moves on to xx. C.UTF-8 does not count as plain C, under
  // which LANGUAGE would be ignored.
  const LocaleEnvironment environment("nl:xx", "C.UTF-8");
  const auto catalog = GettextCatalog::forUser(folders);
  ASSERT_NE(catalog, nullptr);
  EXPECT_EQ(catalog->lookup("Refresh now"), "Обновить сейчас");
}

TEST(GettextCatalogTest, EnglishLoadsNothing) {
  for (const auto& [language, lang] : std::vector<std::pair<const char*, const char*>>{
           {"xx", "C"}, {"xx", nullptr}, {nullptr, "en_US.UTF-8"}, {nullptr, "nl_NL.UTF-8"}}) {
    const LocaleEnvironment environment(language, lang);
    EXPECT_EQ(GettextCatalog::forUser(folders), nullptr)
        << (language ? language : "-") << " " << (lang ? lang : "-");
  }
}

}  // namespace
}  // namespace quillby
