#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "backends/gettext/locale_choice.h"

// The user's languages as Windows keeps them, in the words the catalogue's choice takes.
namespace quillby::UserLanguages {

// The user's Windows display languages, most preferred first ("fr-FR", "en-US"), as
// GetUserPreferredUILanguages gives them.
std::vector<std::string> preferred();

// Those languages as the locale variables the catalogue's choice reads: the first as the locale,
// all of them, in order, as its list ("fr_FR:en_US"), so that the same rules hold as on Linux.
LocaleVariables asLocaleVariables(const std::vector<std::string>& languages);

// A file's whole content; none where it cannot be read.
std::optional<std::string> readFile(const std::filesystem::path& path);

}  // namespace quillby::UserLanguages
