#pragma once

#include <cstddef>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "backends/gettext/locale_choice.h"
#include "backends/gettext/plural_forms.h"
#include "ports/catalog.h"

namespace quillby {

// A whole file's bytes; none where it cannot be read. Each backend reads files its own way.
using ReadFile = std::function<std::optional<std::string>(const std::filesystem::path&)>;

// The text domain "quillby" in one language, read from gettext's compiled catalogue (a GNU MO
// file, in either byte order) by the program itself: no C library's message catalogues, and so
// none of their locale rules. The file is outside input: a catalogue that is damaged in any way
// (tables or texts past its end, texts that are not UTF-8) is not read at all, and its language
// is not shown; its plural rule is PluralForms'.
class MoCatalog final : public Catalog {
 public:
  static constexpr const char* domain = "quillby";

  // The catalogue that bytes hold, in language ("de"); none where they hold no catalogue that
  // reads whole.
  static std::shared_ptr<const MoCatalog> parse(std::string bytes, std::string language);

  // The catalogue for the user's locale (chooseCatalogLanguage over variables), read with read
  // from the first of folders that holds a readable one in that language, as
  // LANGUAGE/LC_MESSAGES/quillby.mo; null for the untranslated English, which reads nothing.
  static std::shared_ptr<const Catalog> forUser(const LocaleVariables& variables,
                                                std::span<const std::filesystem::path> folders,
                                                const ReadFile& read);

  std::string lookup(const char* english) const override;
  std::string lookupPlural(const char* one, const char* other, unsigned long n) const override;
  std::string language() const override { return language_; }

  ~MoCatalog() override = default;
  // Its entries point into its own bytes.
  MoCatalog(const MoCatalog&) = delete;
  MoCatalog& operator=(const MoCatalog&) = delete;
  MoCatalog(MoCatalog&&) = delete;
  MoCatalog& operator=(MoCatalog&&) = delete;

 private:
  // An original (its first form, up to the first NUL, for a text that counts) and its
  // translation (its forms separated by NUL), both inside bytes_.
  struct Entry {
    std::string_view key;
    std::string_view translation;
  };

  MoCatalog(std::string bytes, std::string language)
      : bytes_(std::move(bytes)), language_(std::move(language)) {}
  bool index();
  const Entry* find(std::string_view key) const;

  std::string bytes_;
  std::string language_;
  std::vector<Entry> entries_;  // by key, in byte order
  PluralForms plural_;
};

}  // namespace quillby
