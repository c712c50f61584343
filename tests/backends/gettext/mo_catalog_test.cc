/*
 * Checks the reader of compiled gettext catalogues, both on files built by msgfmt and on files put
 * together byte by byte here. The handmade files let a test damage a single word, leave out the
 * header or store invalid text, which a compiler of catalogues would not readily produce. Parsing
 * is tested on bytes alone; the search by language and folder is tested through a file reader
 * passed in, mostly a fake that holds its files in memory. The rule throughout is that a damaged
 * file gives no catalogue, while a single bad translation only gives its English text.
 */
#include "backends/gettext/mo_catalog.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <initializer_list>
#include <map>
#include <string>
#include <vector>

#include "support/case_table.h"

namespace quillby {
namespace {

namespace fs = std::filesystem;
using testing::forEachCase;

// Three forms: 0 for 1, 21 and 101, 1 for 2 to 4 and 22, 2 for the rest, including 11 to 14 and
// 111.
const std::string header =
    "Content-Type: text/plain; charset=UTF-8\n"
    "Plural-Forms: nplurals=3; plural=(n%10==1 && n%100!=11 ? 0 : n%10>=2 && n%10<=4 && (n%100<10 "
    "|| n%100>=20) ? 1 : 2);\n";

struct Text {
  std::string original;  // a text that counts: its two forms, joined
  std::string translation;
};

// A text's forms as a catalogue holds them, separated by NUL.
std::string joined(std::initializer_list<std::string_view> forms) {
  std::string text;
  for (const auto form : forms) {
    text += form;
    text += '\0';
  }
  // The NUL goes between forms only; moFile adds the one that ends the text. Two forms "%d day"
  // and "%d days" give 6 + 1 + 7 = 14 bytes. At least one form is needed, as pop_back must not be
  // called on an empty string.
  text.pop_back();
  return text;
}

// Overwrites four bytes that must already exist. 0x950412de is stored as de 12 04 95, or as 95 04
// 12 de when bigEndian is set.
void putWord(std::string& bytes, std::size_t at, std::uint32_t value, bool bigEndian = false) {
  for (std::size_t k = 0; k < 4; ++k) {
    const auto shift = 8 * (bigEndian ? 3 - k : k);
    bytes[at + k] = static_cast<char>(value >> shift & 0xFFu);
  }
}

// A catalogue laid out as msgfmt lays it out: its header, the table of originals, the table of
// translations, then the texts, each ending in a NUL. Word offsets: the count at 8, the tables'
// offsets at 12 and 16, the first original's length and offset at 28 and 32.
std::string moFile(const std::vector<Text>& texts, bool bigEndian = false) {
  const auto count = static_cast<std::uint32_t>(texts.size());
  // 28 bytes of header, then eight bytes per text in each of the two tables. Three texts give 28 +
  // 48 = 76, which is where the first text starts. Words not set below stay zero, among them the
  // revision at 4.
  std::string bytes(28 + 16 * texts.size(), '\0');
  const auto put = [&](std::size_t at, std::uint32_t value) {
    putWord(bytes, at, value, bigEndian);
  };
  // The magic number is written in the same byte order as the other words, so a reader can tell
  // the order of the file from it.
  put(0, 0x950412de);
  put(8, count);
  put(12, 28);
  put(16, 28 + 8 * count);
  // The length leaves out the final NUL, and the offset is the present end of the bytes, so the
  // descriptor has to be written before the text is appended.
  const auto add = [&](std::size_t descriptor, const std::string& text) {
    put(descriptor, static_cast<std::uint32_t>(text.size()));
    put(descriptor + 4, static_cast<std::uint32_t>(bytes.size()));
    bytes += text;
    bytes += '\0';
  };
  for (std::size_t i = 0; i < texts.size(); ++i) add(28 + 8 * i, texts[i].original);
  // The second table follows the first: with three texts its first descriptor is at 28 + 8 * 3 =
  // 52, the offset stored in the word at 16.
  for (std::size_t i = 0; i < texts.size(); ++i) add(28 + 8 * (count + i), texts[i].translation);
  return bytes;
}

// The empty original carries the header, from which the charset and plural rule come. The others
// are not in byte order, since '%' comes before 'R'.
const std::vector<Text> someTexts{
    {"", header},
    {"Refresh now", "Обновить сейчас"},
    {joined({"%d day", "%d days"}), joined({"%d день", "%d дня", "%d дней"})}};

// A file that cannot be opened gives an empty string, just as an empty file does; callers test for
// that.
std::string fileBytes(const fs::path& path) {
  std::string bytes;
  if (FILE* file = std::fopen(path.c_str(), "rb")) {
    char chunk[4096];
    std::size_t got = 0;
    while ((got = std::fread(chunk, 1, sizeof chunk, file)) > 0) bytes.append(chunk, got);
    std::fclose(file);
  }
  return bytes;
}

fs::path compiled(const std::string& order) {
  return fs::path(QUILLBY_TEST_LOCALE_DIR + order) / "xx" / "LC_MESSAGES" / "quillby.mo";
}

TEST(MoCatalogTest, ReadsWhatMsgfmtWritesInEitherByteOrder) {
  for (const std::string order : {"little", "big"}) {
    SCOPED_TRACE(order);
    const auto catalog = MoCatalog::parse(fileBytes(compiled(order)), "xx");
    ASSERT_NE(catalog, nullptr);
    EXPECT_EQ(catalog->language(), "xx");
    EXPECT_EQ(catalog->lookup("Refresh now"), "Обновить сейчас");
    EXPECT_EQ(catalog->lookup("Not in the catalogue"), "Not in the catalogue");
    // A text that counts is also found by its singular alone, and gives its first form.
    EXPECT_EQ(catalog->lookup("%d day"), "%d день");
    const std::map<unsigned long, std::string> forms{
        {0, "%d дней"}, {1, "%d день"},   {2, "%d дня"},   {4, "%d дня"},
        {5, "%d дней"}, {11, "%d дней"},  {12, "%d дней"}, {21, "%d день"},
        {22, "%d дня"}, {111, "%d дней"}, {101, "%d день"}};
    for (const auto& [n, form] : forms) {
      EXPECT_EQ(catalog->lookupPlural("%d day", "%d days", n), form) << n;
    }
    // A text that is not in the catalogue is chosen between the two English forms, by whether n is
    // 1.
    EXPECT_EQ(catalog->lookupPlural("%d hour", "%d hours", 1), "%d hour");
    EXPECT_EQ(catalog->lookupPlural("%d hour", "%d hours", 2), "%d hours");
  }
}

TEST(MoCatalogTest, ReadsItsOwnLayoutAsMsgfmtsInBothOrders) {
  for (const bool bigEndian : {false, true}) {
    const auto catalog = MoCatalog::parse(moFile(someTexts, bigEndian), "xx");
    ASSERT_NE(catalog, nullptr) << bigEndian;
    // Three takes form 1 in both byte orders, so the header's rule and the joined forms were read
    // as well as the tables.
    EXPECT_EQ(catalog->lookupPlural("%d day", "%d days", 3), "%d дня");
  }
}

TEST(MoCatalogTest, ADamagedFileIsNotReadAtAll) {
  const std::string good = moFile(someTexts);
  // Works on a fresh copy each time, so each case has just one thing wrong with it.
  const auto with = [&](std::size_t at, std::uint32_t value) {
    std::string bytes = good;
    putWord(bytes, at, value);
    return bytes;
  };
  struct Case {
    const char* name;
    std::string bytes;
  };
  // The large values also catch sums made in 32 bits: the first text is at 76, and 76 + 0xFFFFFFFF
  // wraps to 75, which would look like a place inside the file. For the missing NUL, the empty
  // first original is given length 1; it then covers its own NUL at 76, and the byte after it is
  // the 'R' of "Refresh now".
  const Case cases[] = {
      {"empty", ""},
      {"shorter than its header", good.substr(0, 19)},
      {"another magic number", with(0, 0x12345678)},
      {"a later major revision", with(4, 0x00020000)},
      {"more texts than its tables hold", with(8, 0xFFFFFFFF)},
      {"the table of originals past the end", with(12, 0xFFFFFFF0)},
      {"the table of translations past the end", with(16, static_cast<std::uint32_t>(good.size()))},
      {"a text starting past the end", with(32, 0xFFFFFFF0)},
      {"a text running past the end", with(28, 0xFFFFFFFF)},
      {"a text without its NUL", with(28, 1)},
      {"its last text cut short", good.substr(0, good.size() - 1)},
      {"another charset", moFile({{"", "Content-Type: text/plain; charset=ISO-8859-1\n"},
                                  {"Refresh now", "Jetzt aktualisieren"}})},
  };
  forEachCase(cases, [](const Case& c) { EXPECT_EQ(MoCatalog::parse(c.bytes, "xx"), nullptr); });

  // Cut anywhere, the file of the build reads whole or not at all.
  const std::string built = fileBytes(compiled("little"));
  // Without this a missing file would pass, as the loop below would have nothing to try.
  ASSERT_FALSE(built.empty());
  for (std::size_t size = 0; size < built.size(); ++size) {
    const auto catalog = MoCatalog::parse(built.substr(0, size), "xx");
    // No catalogue is a good result for a cut file; what must not happen is a catalogue that loads
    // and has lost a text.
    if (catalog) {
      EXPECT_EQ(catalog->lookup("Refresh now"), "Обновить сейчас") << size;
    }
  }
}

TEST(MoCatalogTest, ATranslationThatCannotBeShownShowsItsEnglish) {
  // Four translations are not valid UTF-8: Latin-1 bytes, a '/' encoded in two bytes, an encoded
  // surrogate, and a first byte without its second. The plural text has two forms where the
  // header's rule counts three.
  const auto catalog =
      MoCatalog::parse(moFile({{"", header},
                               // Out of order: a file need not be sorted to be found in.
                               {"Refresh now", "Обновить сейчас"},
                               {"Quit", "Latin-1 \xE9t\xE9"},
                               {"About", "overlong \xC0\xAF"},
                               {"License", "a surrogate \xED\xA0\x80"},
                               {"Battery", "cut \xD0"},
                               {joined({"%d day", "%d days"}), joined({"%d день", "%d дня"})},
                               {"Alone", "Один"}}),
                       "xx");
  ASSERT_NE(catalog, nullptr);
  for (const char* english : {"Quit", "About", "License", "Battery"}) {
    EXPECT_EQ(catalog->lookup(english), english);
  }
  // The sound texts beside the bad ones keep their translations.
  EXPECT_EQ(catalog->lookup("Refresh now"), "Обновить сейчас");
  EXPECT_EQ(catalog->lookup("Alone"), "Один");
  // A form the rule asks for that the translation lacks.
  EXPECT_EQ(catalog->lookupPlural("%d day", "%d days", 2), "%d дня");
  // Five asks for form 2, which is not there, so the English plural is shown and not another of
  // the translated forms.
  EXPECT_EQ(catalog->lookupPlural("%d day", "%d days", 5), "%d days");
}

TEST(MoCatalogTest, WithoutAPluralRuleTheFormsCountAsEnglishs) {
  // This file has no header entry at all, so it names neither a charset nor a rule. It is still
  // read, though a header naming a charset other than UTF-8 has the file refused.
  const auto catalog = MoCatalog::parse(
      moFile({{joined({"%d day", "%d days"}), joined({"%d Tag", "%d Tage"})}}), "de");
  ASSERT_NE(catalog, nullptr);
  EXPECT_EQ(catalog->lookupPlural("%d day", "%d days", 1), "%d Tag");
  EXPECT_EQ(catalog->lookupPlural("%d day", "%d days", 0), "%d Tage");
  EXPECT_EQ(catalog->lookupPlural("%d day", "%d days", 7), "%d Tage");
}

// A reader of files from a table of paths, which records what was asked of it.
struct FakeFiles {
  std::map<fs::path, std::string> files;
  std::vector<fs::path> asked;

  // The function keeps a pointer to this object, which must therefore outlive it. A path is
  // recorded before it is looked up, so misses are recorded too.
  ReadFile reader() {
    return [this](const fs::path& path) -> std::optional<std::string> {
      asked.push_back(path);
      const auto found = files.find(path);
      if (found == files.end()) return std::nullopt;
      return found->second;
    };
  }
};

const std::vector<fs::path> folders{"/beside/locale", "/usr/share/locale"};

fs::path catalogueIn(const fs::path& folder, const std::string& language) {
  return folder / language / "LC_MESSAGES" / "quillby.mo";
}

TEST(MoCatalogTest, ReadsTheLanguageEvenWhereItsLocaleIsNotInstalled) {
  // No machine has xx_YY installed; the catalogue needs no locale.
  const std::vector<fs::path> built{"/nonexistent/locale", QUILLBY_TEST_LOCALE_DIR "little"};
  const auto catalog =
      MoCatalog::forUser({"", "", "", "xx_YY.UTF-8"}, built, [](const fs::path& path) {
        auto bytes = fileBytes(path);
        // Turns the empty string of fileBytes into "no such file", which is how a ReadFile reports
        // it.
        return bytes.empty() ? std::nullopt : std::optional(bytes);
      });
  ASSERT_NE(catalog, nullptr);
  EXPECT_EQ(catalog->language(), "xx");
  EXPECT_EQ(catalog->lookup("Refresh now"), "Обновить сейчас");
  EXPECT_EQ(catalog->lookupPlural("%d day", "%d days", 21), "%d день");
}

TEST(MoCatalogTest, FollowsLanguageOverTheLocale) {
  FakeFiles files;
  // The catalogue is only in the second folder, so finding it takes passing over nl as well as the
  // first folder.
  files.files[catalogueIn(folders[1], "xx")] = moFile(someTexts);
  const auto catalog = MoCatalog::forUser({"nl:xx", "", "", "C.UTF-8"}, folders, files.reader());
  ASSERT_NE(catalog, nullptr);
  EXPECT_EQ(catalog->lookup("Refresh now"), "Обновить сейчас");
}

TEST(MoCatalogTest, ADamagedCatalogueIsPassedOverForTheNextPlaceOrLanguage) {
  FakeFiles files;
  // Forty bytes keep the 28 of the header but end inside the table of originals, which shows that
  // a sound header is not enough.
  const std::string damaged = moFile(someTexts).substr(0, 40);
  files.files[catalogueIn(folders[0], "xx")] = damaged;
  files.files[catalogueIn(folders[1], "xx")] = moFile(someTexts);
  files.files[catalogueIn(folders[0], "de")] = damaged;
  files.files[catalogueIn(folders[1], "fr")] = moFile({{"Refresh now", "Actualiser maintenant"}});

  const auto beside = MoCatalog::forUser({"", "", "", "xx_YY.UTF-8"}, folders, files.reader());
  ASSERT_NE(beside, nullptr);
  EXPECT_EQ(beside->lookup("Refresh now"), "Обновить сейчас");

  // German is damaged in the first folder and absent from the second, so the next language of the
  // list is used.
  const auto next = MoCatalog::forUser({"de:fr", "", "", "de_DE.UTF-8"}, folders, files.reader());
  ASSERT_NE(next, nullptr);
  EXPECT_EQ(next->language(), "fr");

  // The same German files with no other language to turn to give no catalogue.
  EXPECT_EQ(MoCatalog::forUser({"", "", "", "de_DE.UTF-8"}, folders, files.reader()), nullptr);
}

TEST(MoCatalogTest, EnglishReadsNothing) {
  struct Case {
    const char* name;
    LocaleVariables variables;
  };
  const Case cases[] = {{"LANGUAGE under C", {"xx", "", "", "C"}},
                        {"LANGUAGE with no locale", {"xx", "", "", ""}},
                        {"English", {"", "", "", "en_US.UTF-8"}},
                        {"English first", {"en:xx", "", "", "xx_YY.UTF-8"}}};
  forEachCase(cases, [](const Case& c) {
    FakeFiles files;
    // The xx catalogue is there to be found, so a null result comes from the choice of language
    // and not from a missing file.
    files.files[catalogueIn(folders[0], "xx")] = moFile(someTexts);
    EXPECT_EQ(MoCatalog::forUser(c.variables, folders, files.reader()), nullptr);
    // English has to be settled from the variables alone, before any file is asked for.
    EXPECT_TRUE(files.asked.empty());
  });
}

}  // namespace
}  // namespace quillby
