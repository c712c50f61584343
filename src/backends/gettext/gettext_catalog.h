#pragma once

#include <filesystem>
#include <memory>
#include <span>
#include <string>

#include "ports/catalog.h"

namespace quillby {

// The message catalogue of gettext, the text domain "quillby" in one language. Lookups are read
// from the compiled catalogue (LANGUAGE/LC_MESSAGES/quillby.mo under the folder it was bound to),
// always as UTF-8 whatever the locale's encoding.
class GettextCatalog final : public Catalog {
 public:
  static constexpr const char* domain = "quillby";

  // The catalogue for the user's locale (chooseCatalogLanguage), from the first of folders that
  // holds one in that language; null for the untranslated English, which loads nothing. Sets the
  // process's message locale from the environment, so that gettext reads that language even where
  // the locale itself is not installed. Once per process, before its threads start.
  static std::shared_ptr<const Catalog> forUser(std::span<const std::filesystem::path> folders);

  std::string lookup(const char* english) const override;
  std::string lookupPlural(const char* one, const char* other, unsigned long n) const override;
  std::string language() const override { return language_; }

 private:
  explicit GettextCatalog(std::string language) : language_(std::move(language)) {}

  std::string language_;
};

}  // namespace quillby
