#pragma once

#include <initializer_list>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "ports/catalog.h"

namespace quillby {

// The user's language, for every text a person reads. Texts are written in English, the product's
// own words, and looked up in the catalogue; a Language without one is that English. Log lines,
// keys and commands never pass through here: they stay English in every locale.
//
// A text with placeholders takes its values in order: %s and %d each take the next one (numbers
// come already written), %2$s names one by its place, %% is a percent sign. A value the text does
// not ask for is left out, and one it asks for that is not given is empty: a catalogue can garble
// a text, never reach past its values.
class Language {
 public:
  Language() = default;
  explicit Language(std::shared_ptr<const Catalog> catalog) : catalog_(std::move(catalog)) {}

  std::string text(const char* english) const;
  std::string text(const std::string& english) const { return text(english.c_str()); }
  std::string text(const char* english, std::initializer_list<std::string_view> values) const;
  std::string text(const std::string& english,
                   std::initializer_list<std::string_view> values) const {
    return text(english.c_str(), values);
  }
  // The form for n, its placeholders given n and then values.
  std::string plural(const char* one, const char* other, long n,
                     std::initializer_list<std::string_view> values = {}) const;

  // A percentage as the language writes it: "80%", "80 %".
  std::string percent(int value) const;

  // The catalogue's language ("de", "pt_BR"); empty for English.
  std::string code() const { return catalog_ ? catalog_->language() : std::string(); }
  // Null for English.
  const std::shared_ptr<const Catalog>& catalog() const { return catalog_; }

 private:
  std::shared_ptr<const Catalog> catalog_;
};

namespace TextFormat {

// pattern with its placeholders replaced by values, as Language describes.
std::string fill(std::string_view pattern, std::initializer_list<std::string_view> values);
std::string fillFrom(std::string_view pattern, const std::vector<std::string_view>& values);

}  // namespace TextFormat
}  // namespace quillby
