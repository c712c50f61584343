#include "text/language.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>

namespace quillby {
namespace {

// A catalogue of a few texts, in a made-up language; plurals as Russian counts them.
class TableCatalog final : public Catalog {
 public:
  explicit TableCatalog(std::map<std::string, std::string> texts) : texts_(std::move(texts)) {}

  // A text without an entry comes back unchanged, which is how gettext answers, so "Not
  // translated" reaches the caller in English.
  std::string lookup(const char* english) const override {
    ++lookups;
    const auto found = texts_.find(english);
    return found == texts_.end() ? english : found->second;
  }
  std::string lookupPlural(const char* one, const char* other, unsigned long n) const override {
    // The last digit picks the form unless the last two digits are in the teens: 21 gives "one"
    // and 3 gives "few", while 11 and 12 both fall through to "many".
    const char* form = n % 10 == 1 && n % 100 != 11                                    ? "one"
                       : n % 10 >= 2 && n % 10 <= 4 && (n % 100 < 10 || n % 100 >= 20) ? "few"
                                                                                       : "many";
    // Plural entries share the map with plain texts, under the singular English text, a bar and
    // the form, so n = 3 with "%d day" looks for "%d day|few".
    const auto found = texts_.find(std::string(one) + "|" + form);
    return found == texts_.end() ? (n == 1 ? one : other) : found->second;
  }
  std::string language() const override { return "xx"; }

  // Mutable because lookup is const. Plural lookups are not counted.
  mutable int lookups = 0;

 private:
  std::map<std::string, std::string> texts_;
};

TEST(TextFormat, FillsPlaceholdersInOrderOrByPlace) {
  struct Case {
    const char* pattern;
    std::initializer_list<std::string_view> values;
    const char* filled;
  };
  // Values without a placeholder are dropped, a placeholder without a value becomes empty, and a
  // percent sign that starts no valid placeholder is copied as it stands.
  const Case cases[] = {
      {"Headset battery: %s", {"80%"}, "Headset battery: 80%"},
      {"%d h %d min", {"5", "30"}, "5 h 30 min"},
      {"%2$d min %1$d h", {"5", "30"}, "30 min 5 h"},
      {"%d%%", {"80"}, "80%"},
      {"no placeholder", {"unused"}, "no placeholder"},
      // What a garbled catalogue may bring: never more than the values, never a crash.
      {"%s and %s", {"one"}, "one and "},
      {"%9$s", {"one"}, ""},
      {"%0$s %$s", {"one"}, "%0$s %$s"},
      {"100% sure %", {}, "100% sure %"},
      {"%x %n %p", {"a", "b"}, "%x %n %p"},
      {"%", {"a"}, "%"},
      {"%99999999999999999999$s", {"a"}, "%99999999999999999999$s"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(TextFormat::fill(c.pattern, c.values), c.filled) << c.pattern;
  }
}

TEST(Language, WithoutACatalogueIsTheProductsEnglish) {
  const Language english;
  EXPECT_EQ(english.text("Refresh now"), "Refresh now");
  EXPECT_EQ(english.text("Headset battery: %s", {english.percent(80)}), "Headset battery: 80%");
  EXPECT_EQ(english.plural("%d day", "%d days", 1), "1 day");
  EXPECT_EQ(english.plural("%d day", "%d days", 30), "30 days");
  EXPECT_EQ(english.code(), "");
}

TEST(Language, LooksTextsUpAndFillsTheTranslation) {
  auto catalog = std::make_shared<TableCatalog>(std::map<std::string, std::string>{
      {"Refresh now", "Jetzt aktualisieren"},
      {"%d%%", "%d\u00a0%%"},
      {"Headset battery: %s", "Akku des Headsets: %s"},
      {"%d day|one", "%d день"},
      {"%d day|few", "%d дня"},
      {"%d day|many", "%d дней"},
  });
  const Language language(catalog);
  EXPECT_EQ(language.text("Refresh now"), "Jetzt aktualisieren");
  EXPECT_EQ(language.text("Not translated"), "Not translated");
  // Two lookups are at work: percent(80) first turns the translated "%d%%" into 80, a no-break
  // space and a percent sign, and that result then fills the translated sentence.
  EXPECT_EQ(language.text("Headset battery: %s", {language.percent(80)}),
            "Akku des Headsets: 80\u00a0%");
  EXPECT_EQ(language.plural("%d day", "%d days", 1), "1 день");
  EXPECT_EQ(language.plural("%d day", "%d days", 3), "3 дня");
  EXPECT_EQ(language.plural("%d day", "%d days", 11), "11 дней");
  EXPECT_EQ(language.plural("%d day", "%d days", 21), "21 день");
  EXPECT_EQ(language.code(), "xx");
}

TEST(Language, NeverAsksTheCatalogueForTheEmptyText) {
  // gettext answers "" with the catalogue's header.
  auto catalog = std::make_shared<TableCatalog>(std::map<std::string, std::string>{});
  const Language language(catalog);
  EXPECT_EQ(language.text(""), "");
  // An empty std::string must stop before the catalogue just as an empty literal does, or the
  // count below would rise above 0.
  EXPECT_EQ(language.text(std::string()), "");
  EXPECT_EQ(catalog->lookups, 0);
}

}  // namespace
}  // namespace quillby
