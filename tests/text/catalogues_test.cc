// What every translation must keep of its English, checked over the catalogues in po/: the texts
// of the template and no others, the placeholders Language fills, markup, lists and ellipses.
// msgfmt --check (po/check) already checks the plural forms and c-format directives of each.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <map>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace {

struct Entry {
  std::string id;
  std::string plural;
  std::vector<std::string> translations;
};

// The text of one quoted PO string, its C escapes undone.
std::string unquoted(const std::string& line) {
  const auto first = line.find('"');
  const auto last = line.rfind('"');
  std::string out;
  for (auto i = first + 1; i < last; ++i) {
    if (line[i] != '\\' || i + 1 >= last) {
      out += line[i];
      continue;
    }
    const char escaped = line[++i];
    out += escaped == 'n' ? '\n' : escaped == 't' ? '\t' : escaped;
  }
  return out;
}

// The entries of a catalogue, its header and obsolete entries left out.
std::vector<Entry> readCatalogue(const std::string& path) {
  std::ifstream file(path);
  std::vector<Entry> entries;
  std::string* field = nullptr;
  std::string line;
  while (std::getline(file, line)) {
    if (line.starts_with("msgid ")) {
      entries.emplace_back();
      field = &entries.back().id;
    } else if (line.starts_with("msgid_plural ")) {
      field = &entries.back().plural;
    } else if (line.starts_with("msgstr")) {
      entries.back().translations.emplace_back();
      field = &entries.back().translations.back();
    } else if (!line.starts_with("\"")) {
      field = nullptr;
      continue;
    }
    if (field) *field += unquoted(line);
  }
  std::erase_if(entries, [](const Entry& entry) { return entry.id.empty(); });
  return entries;
}

// What Language fills and a person must still see: %s and %d by the place they take (in order,
// or named with N$), and %%.
std::multiset<std::string> placeholders(const std::string& text) {
  static const std::regex directive("%(?:([1-9][0-9]?)\\$)?([sd%])");
  std::multiset<std::string> found;
  int next = 0;
  for (auto it = std::sregex_iterator(text.begin(), text.end(), directive);
       it != std::sregex_iterator(); ++it) {
    const auto& match = *it;
    if (match[2] == "%") {
      found.insert("%%");
      continue;
    }
    const int place = match[1].matched ? std::stoi(match[1]) : ++next;
    found.insert(std::to_string(place) + match[2].str());
  }
  return found;
}

std::multiset<std::string> markup(const std::string& text) {
  static const std::regex tag("</?[a-zA-Z][^>]*>");
  std::multiset<std::string> found;
  for (auto it = std::sregex_iterator(text.begin(), text.end(), tag); it != std::sregex_iterator();
       ++it) {
    found.insert(it->str());
  }
  return found;
}

std::vector<std::string> languages() {
  std::ifstream file(QUILLBY_PO_DIR "/LINGUAS");
  std::vector<std::string> names;
  for (std::string name; file >> name;) names.push_back(name);
  return names;
}

std::string path(const std::string& name) {
  return QUILLBY_PO_DIR "/" + name;
}

// The problems of one translation of english, none when it keeps what it must.
std::vector<std::string> problems(const std::string& english, const std::string& translation) {
  std::vector<std::string> found;
  if (placeholders(english) != placeholders(translation)) found.emplace_back("placeholders");
  if (markup(english) != markup(translation)) found.emplace_back("markup");
  if (english.ends_with(';') && !translation.ends_with(';')) found.emplace_back("the list's ;");
  if (english.ends_with("\u2026") && !translation.ends_with("\u2026")) {
    found.emplace_back("the ellipsis");
  }
  return found;
}

TEST(Catalogues, TheProblemsFoundAreThoseThatWouldShow) {
  struct Case {
    const char* english;
    const char* translation;
    std::vector<std::string> problems;
  };
  const Case cases[] = {
      {"Headset battery: %s", "Akku: %s", {}},
      {"%d h %d min", "%2$d мин %1$d ч", {}},
      {"%d%%", "%d\u00a0%%", {}},
      {"Headset battery: %s", "Akku", {"placeholders"}},
      {"%d h %d min", "%d Std.", {"placeholders"}},
      {"%d%%", "%d %", {"placeholders"}},
      {"%s (%s left)", "%s (%d)", {"placeholders"}},
      {"<p>Text</p>", "Texte", {"markup"}},
      {"headset;battery;", "Headset;Akku", {"the list's ;"}},
      {"License\u2026", "Lizenz", {"the ellipsis"}},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(problems(c.english, c.translation), c.problems) << c.english;
  }
}

TEST(Catalogues, EachTranslatesTheTemplatesTextsAndKeepsWhatItMust) {
  std::set<std::pair<std::string, std::string>> template_;
  for (const auto& entry : readCatalogue(path("quillby.pot"))) {
    template_.emplace(entry.id, entry.plural);
  }
  ASSERT_FALSE(template_.empty());
  ASSERT_FALSE(languages().empty());
  for (const auto& language : languages()) {
    const auto entries = readCatalogue(path(language + ".po"));
    std::set<std::pair<std::string, std::string>> ids;
    for (const auto& entry : entries) {
      ids.emplace(entry.id, entry.plural);
      for (const auto& translation : entry.translations) {
        // Untranslated is po/check's to report.
        if (translation.empty()) continue;
        const std::string& english = entry.plural.empty() ? entry.id : entry.plural;
        for (const auto& problem : problems(english, translation)) {
          ADD_FAILURE() << language << ".po loses " << problem << " of \"" << english << "\": \""
                        << translation << "\"";
        }
      }
    }
    EXPECT_EQ(ids, template_) << language << ".po and quillby.pot differ: run po/update";
  }
}

}  // namespace
