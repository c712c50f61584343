/*
 * Asks Windows for the user's data folder and the program's own path; a failure comes back as an
 * empty path, which quillbyData passes on instead of a relative "Quillby".
 */
#include "backends/windows/known_folders.h"

#include <shlobj.h>
#include <windows.h>

#include <string>

namespace quillby::KnownFolders {

std::filesystem::path localAppData() {
  wchar_t* path = nullptr;
  std::filesystem::path found;
  if (SHGetKnownFolderPath(FOLDERID_LocalAppData, KF_FLAG_DEFAULT, nullptr, &path) == S_OK) {
    found = path;
  }
  // Frees the system's buffer on failure too; null is ignored.
  CoTaskMemFree(path);
  if (!found.empty()) return found;
  if (const wchar_t* variable = _wgetenv(L"LOCALAPPDATA"); variable != nullptr) return variable;
  return {};
}

std::filesystem::path quillbyData() {
  const auto base = localAppData();
  return base.empty() ? base : base / L"Quillby";
}

std::filesystem::path runningExecutable() {
  std::wstring path(MAX_PATH, L'\0');
  for (;;) {
    const DWORD length = GetModuleFileNameW(nullptr, path.data(), static_cast<DWORD>(path.size()));
    if (length == 0) return {};
    // A length equal to the size means a cut name: 260 characters then grow to 520 for another
    // try.
    if (length < path.size()) {
      path.resize(length);
      return path;
    }
    path.resize(path.size() * 2);
  }
}

}  // namespace quillby::KnownFolders
