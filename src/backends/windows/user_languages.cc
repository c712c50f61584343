/*
 * Supplies the choice of a translation with what it needs from Windows: the user's display
 * languages, rewritten as locale variables, and a reader for the catalogue files. A Windows call
 * that fails gives an empty list or no content, not an error.
 */
#include "backends/windows/user_languages.h"

#include <windows.h>

#include <algorithm>

#include "backends/windows/wide_text.h"

namespace quillby::UserLanguages {

std::vector<std::string> preferred() {
  ULONG count = 0;
  ULONG size = 0;
  // Without a buffer the call only reports the size needed, in characters with the NULs; the
  // second call fills it.
  if (GetUserPreferredUILanguages(MUI_LANGUAGE_NAME, &count, nullptr, &size) == FALSE ||
      size == 0) {
    return {};
  }
  std::wstring names(size, L'\0');
  if (GetUserPreferredUILanguages(MUI_LANGUAGE_NAME, &count, names.data(), &size) == FALSE) {
    return {};
  }
  // Each name ends with a NUL, the list with one more.
  std::vector<std::string> languages;
  std::size_t start = 0;
  // "fr-FR", NUL, "en-US", NUL, NUL: the names start at 0 and 6, and the NUL at 12 ends the loop.
  while (start < names.size() && names[start] != L'\0') {
    const auto end = names.find(L'\0', start);
    languages.push_back(narrow(std::wstring_view(names).substr(start, end - start)));
    start = end + 1;
  }
  return languages;
}

LocaleVariables asLocaleVariables(const std::vector<std::string>& languages) {
  LocaleVariables variables;
  for (auto language : languages) {
    // The catalogues' folders are named as POSIX names locales: "pt_BR", not "pt-BR".
    std::replace(language.begin(), language.end(), '-', '_');
    if (language.empty()) continue;
    if (variables.lang.empty()) variables.lang = language;
    variables.language += (variables.language.empty() ? "" : ":") + language;
  }
  return variables;
}

std::optional<std::string> readFile(const std::filesystem::path& path) {
  // Others may read, rename or delete the file meanwhile, but not write it; one already open for
  // writing cannot be opened here.
  HANDLE file = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_DELETE,
                            nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return std::nullopt;
  std::optional<std::string> content;
  LARGE_INTEGER size{};
  // A catalogue is tens of kilobytes; anything past this is no catalogue of ours.
  constexpr LONGLONG largest = LONGLONG{16} * 1024 * 1024;
  if (GetFileSizeEx(file, &size) != FALSE && size.QuadPart >= 0 && size.QuadPart <= largest) {
    std::string bytes(static_cast<std::size_t>(size.QuadPart), '\0');
    DWORD read = 0;
    // An empty file is content too, an empty string; a read that comes up short counts as a
    // failure.
    if (bytes.empty() ||
        (ReadFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &read, nullptr) != FALSE &&
         read == bytes.size())) {
      content = std::move(bytes);
    }
  }
  CloseHandle(file);
  return content;
}

}  // namespace quillby::UserLanguages
