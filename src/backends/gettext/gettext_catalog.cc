#include "backends/gettext/gettext_catalog.h"

#include <libintl.h>

#include <clocale>
#include <cstdlib>
#include <string_view>
#include <system_error>

#include "backends/gettext/locale_choice.h"

namespace quillby {
namespace {

namespace fs = std::filesystem;

std::string variable(const char* name) {
  // NOLINTNEXTLINE(concurrency-mt-unsafe): read once at start, before any thread.
  const char* value = std::getenv(name);
  return value ? value : "";
}

bool isPlainC(std::string_view locale) {
  return locale.empty() || locale == "C" || locale == "POSIX";
}

// The user's locale for category, or C.UTF-8 where it is C or not installed here.
void adopt(int category) {
  // NOLINTBEGIN(concurrency-mt-unsafe): once at start, before any thread.
  const char* adopted = std::setlocale(category, "");
  if (adopted == nullptr || isPlainC(adopted)) {
    static_cast<void>(std::setlocale(category, "C.UTF-8"));
  }
  // NOLINTEND(concurrency-mt-unsafe)
}

// gettext ignores LANGUAGE while the message locale is C, and the user's locale may not be
// installed here: C.UTF-8 then stands in, which every current C library has. The character type
// follows, so that the C library's own messages in the language (strerror) are not spelt in ASCII.
void adoptMessageLocale(const std::string& language) {
  adopt(LC_MESSAGES);
  adopt(LC_CTYPE);
  // NOLINTBEGIN(concurrency-mt-unsafe): once at start, before any thread.
  // gettext reads its list of languages from LANGUAGE at each lookup: the one chosen, alone.
  static_cast<void>(setenv("LANGUAGE", language.c_str(), 1));
  // NOLINTEND(concurrency-mt-unsafe)
}

}  // namespace

std::shared_ptr<const Catalog> GettextCatalog::forUser(std::span<const fs::path> folders) {
  const LocaleVariables variables{variable("LANGUAGE"), variable("LC_ALL"), variable("LC_MESSAGES"),
                                  variable("LANG")};
  fs::path found;
  const auto shipped = [&](std::string_view name) {
    for (const auto& folder : folders) {
      std::error_code error;
      if (fs::is_regular_file(folder / name / "LC_MESSAGES" / (std::string(domain) + ".mo"),
                              error)) {
        found = folder;
        return true;
      }
    }
    return false;
  };
  const auto language = chooseCatalogLanguage(variables, shipped);
  if (!language) return nullptr;
  adoptMessageLocale(*language);
  bindtextdomain(domain, found.c_str());
  bind_textdomain_codeset(domain, "UTF-8");
  return std::shared_ptr<const Catalog>(new GettextCatalog(*language));
}

std::string GettextCatalog::lookup(const char* english) const {
  return dgettext(domain, english);
}

std::string GettextCatalog::lookupPlural(const char* one, const char* other,
                                         unsigned long n) const {
  return dngettext(domain, one, other, n);
}

}  // namespace quillby
