#pragma once

#include <string>

namespace quillby {

// The translations of the texts a person reads, into one language: the platform's message
// catalogue. A text is looked up by its English, which is what it shows where the catalogue has no
// translation of it.
class Catalog {
 public:
  virtual ~Catalog() = default;

  // english in the catalogue's language; english itself where it has none. Never given "".
  virtual std::string lookup(const char* english) const = 0;
  // The form for n of a text that counts: one and other are English's two forms.
  virtual std::string lookupPlural(const char* one, const char* other, unsigned long n) const = 0;
  // The language, as the catalogue's folder is named: "de", "pt_BR".
  virtual std::string language() const = 0;
};

// Marks a text for the catalogue where it is written as data (a table, a platform's words), to be
// looked up where it is shown.
constexpr const char* N_(const char* english) {  // NOLINT(readability-identifier-naming)
  return english;
}

}  // namespace quillby
