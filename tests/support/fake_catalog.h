#pragma once

#include <map>
#include <memory>
#include <string>
#include <utility>

#include "ports/catalog.h"
#include "text/language.h"

namespace quillby::testing {

// A catalogue that knows the few translations it is given, English to translated; the other
// texts stay English, as in a catalogue that lacks them. A counting text is translated by
// the English form its number chooses.
class FakeCatalog final : public Catalog {
 public:
  FakeCatalog(std::string language, std::map<std::string, std::string> translations)
      : language_(std::move(language)), translations_(std::move(translations)) {}

  std::string lookup(const char* english) const override {
    const auto found = translations_.find(english);
    return found == translations_.end() ? std::string(english) : found->second;
  }
  std::string lookupPlural(const char* one, const char* other, unsigned long n) const override {
    return lookup(n == 1 ? one : other);
  }
  std::string language() const override { return language_; }

 private:
  std::string language_;
  std::map<std::string, std::string> translations_;
};

inline Language languageWith(std::string language,
                             std::map<std::string, std::string> translations) {
  return Language(
      std::make_shared<const FakeCatalog>(std::move(language), std::move(translations)));
}

}  // namespace quillby::testing
