/*
 * Carries out desktop requests through Win32 and the shell: telling what this copy is, working on
 * files, starting another copy, and finding or closing running ones. Operations that can fail
 * return an optional string, where none means success and a string holds the path and the system's
 * message. Both routes to the Recycle Bin end in the static recycle: moveToTrash calls it on the
 * caller's thread and then clears emptied folders, while startMovingToTrash calls it on a thread
 * of its own and then clears registry entries. For running programs, withIdentifier has to come
 * before terminate, which ignores process ids it has not recorded.
 */
#include "backends/windows/desktop/windows_services.h"

#include <windows.h>
// After windows.h.
#include <shellapi.h>
#include <shobjidl.h>
#include <tlhelp32.h>

#include <algorithm>
#include <array>
#include <cwctype>
#include <fstream>
#include <iterator>
#include <sstream>
#include <system_error>
#include <thread>
#include <utility>

#include "backends/windows/desktop/running_copy.h"
#include "backends/windows/desktop/windows_license.h"
#include "backends/windows/rules/startup_entry.h"
#include "backends/windows/rules/windows_install_rules.h"
#include "backends/windows/rules/windows_paths.h"
#include "backends/windows/wide_text.h"
#include "version/project_version.h"

namespace quillby {
namespace {

namespace fs = std::filesystem;

std::string pathText(const fs::path& path) {
  return narrow(path.wstring());
}

// Callers pass Win32 error codes and HRESULTs alike, the latter cast to unsigned long.
std::string failure(const fs::path& path, unsigned long code) {
  return pathText(path) + ": " + systemMessage(code);
}

std::string failure(const fs::path& path, const std::error_code& error) {
  // The system's own words, in the user's language and UTF-8, where the error is the system's.
  return error.category() == std::system_category()
             ? failure(path, static_cast<unsigned long>(error.value()))
             : pathText(path) + ": " + error.message();
}

// COM for the calling thread, for as long as this lives.
class ComApartment {
 public:
  ComApartment()
      : initialized_(
            SUCCEEDED(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED | COINIT_DISABLE_OLE1DDE))) {
  }
  ~ComApartment() {
    if (initialized_) CoUninitialize();
  }
  ComApartment(const ComApartment&) = delete;
  ComApartment& operator=(const ComApartment&) = delete;

 private:
  // True also for S_FALSE, where the thread already had COM, since each successful CoInitializeEx
  // needs its own CoUninitialize. A failed one, as when the thread is in another kind of
  // apartment, must not be balanced.
  bool initialized_;
};

// Owns one COM reference and releases it at the end of the scope. It cannot be copied, because two
// owners would release the same reference twice.
template <class Interface>
class ComPointer {
 public:
  ComPointer() = default;
  ~ComPointer() {
    if (pointer_ != nullptr) pointer_->Release();
  }
  ComPointer(const ComPointer&) = delete;
  ComPointer& operator=(const ComPointer&) = delete;
  Interface* operator->() const { return pointer_; }
  Interface* get() const { return pointer_; }
  // For a pointer still empty: the callee overwrites it, and a reference already held would not be
  // released first.
  void** out() { return reinterpret_cast<void**>(&pointer_); }  // NOLINT: COM's form

 private:
  Interface* pointer_ = nullptr;
};

bool sameName(const std::wstring& a, const std::wstring& b) {
  return CompareStringOrdinal(a.c_str(), static_cast<int>(a.size()), b.c_str(),
                              static_cast<int>(b.size()), TRUE) == CSTR_EQUAL;
}

// A failed lookup, as for a process that has just ended, gives 0xFFFFFFFF rather than 0, because 0
// is a real session, the one services run in.
DWORD sessionOf(DWORD process) {
  DWORD session = 0;
  return ProcessIdToSessionId(process, &session) != FALSE ? session : static_cast<DWORD>(-1);
}

// The same through the shell's older call, where IFileOperation is not to be had.
std::optional<std::string> recycleByOlderShell(const fs::path& path) {
  std::wstring from = path.wstring();
  from.push_back(L'\0');  // a list of paths, ended by an empty one
  SHFILEOPSTRUCTW operation{};
  operation.wFunc = FO_DELETE;
  operation.pFrom = from.c_str();
  operation.fFlags = FOF_ALLOWUNDO | FOF_NO_UI;
  const int result = SHFileOperationW(&operation);
  if (result != 0) return failure(path, static_cast<unsigned long>(result));
  // A result of 0 does not rule out that the operation was called off, so the flag is checked as
  // well.
  if (operation.fAnyOperationsAborted != FALSE) return failure(path, ERROR_CANCELLED);
  return std::nullopt;
}

// Never overwrites: TRUE makes CopyFileW fail on an existing file, and CreateDirectoryW fails on
// an existing folder.
std::optional<std::string> copyOne(const fs::path& from, const fs::path& to, bool folder) {
  const BOOL made =
      folder ? CreateDirectoryW(to.c_str(), nullptr) : CopyFileW(from.c_str(), to.c_str(), TRUE);
  if (made == FALSE) return failure(to, GetLastError());
  return std::nullopt;
}

// A file, or a folder with all it holds, to a place that does not exist yet.
std::optional<std::string> copyTree(const fs::path& from, const fs::path& to) {
  std::error_code error;
  const bool folder = fs::is_directory(from, error);
  if (auto failed = copyOne(from, to, folder)) return failed;
  if (!folder) return std::nullopt;
  for (auto entry = fs::recursive_directory_iterator(from, error);
       !error && entry != fs::recursive_directory_iterator(); entry.increment(error)) {
    // The iterator gives a folder before what it holds, so the parent is already made here. With
    // from C:\a and to D:\x, the entry C:\a\b\c.txt goes to D:\x\b\c.txt.
    const fs::path inside = to / entry->path().lexically_relative(from);
    if (auto failed = copyOne(entry->path(), inside, entry->is_directory(error))) return failed;
  }
  if (error) return failure(from, error);
  return std::nullopt;
}

}  // namespace

std::optional<std::string> WindowsAppIdentity::identifier() const {
  return std::string(applicationIdentifier);
}

std::optional<std::string> WindowsAppIdentity::version() const {
  return std::string(projectVersion);
}

std::optional<std::string> WindowsAppIdentity::licenseText() const {
  return std::string(windowsLicense());
}

void WindowsApplication::terminate() {
  if (auto loop = loop_.lock()) {
    // The task holds the loop weakly, so that a task still waiting does not keep alive the loop it
    // waits in.
    loop->post([weak = loop_] {
      if (auto running = weak.lock()) running->requestTermination();
    });
  }
}

std::optional<bool> WindowsFileSystem::isOnReadOnlyVolume(const fs::path& path) const {
  std::array<wchar_t, MAX_PATH + 1> volume{};
  // Gives the root or mount point that the path lies under, with the trailing backslash that
  // GetVolumeInformationW asks for. None means that the answer is unknown, not that the volume can
  // be written.
  if (GetVolumePathNameW(path.c_str(), volume.data(), static_cast<DWORD>(volume.size())) == FALSE) {
    return std::nullopt;
  }
  DWORD flags = 0;
  if (GetVolumeInformationW(volume.data(), nullptr, 0, nullptr, nullptr, &flags, nullptr, 0) ==
      FALSE) {
    return std::nullopt;
  }
  return (flags & FILE_READ_ONLY_VOLUME) != 0;
}

// A path that cannot be examined counts as absent: the error form of fs::exists returns false then
// instead of throwing.
bool WindowsFileSystem::exists(const fs::path& path) const {
  std::error_code error;
  return fs::exists(path, error);
}

std::optional<std::string> WindowsFileSystem::recycle(const fs::path& path) {
  // Declared before the COM pointers so that it is destroyed after them: they must release their
  // objects while COM is still initialized.
  const ComApartment apartment;
  ComPointer<IFileOperation> operation;
  HRESULT result = CoCreateInstance(CLSID_FileOperation, nullptr, CLSCTX_ALL, IID_IFileOperation,
                                    operation.out());
  if (FAILED(result)) return recycleByOlderShell(path);
  operation->SetOperationFlags(FOF_NO_UI | FOF_ALLOWUNDO | FOFX_RECYCLEONDELETE);
  ComPointer<IShellItem> item;
  result = SHCreateItemFromParsingName(path.c_str(), nullptr, IID_IShellItem, item.out());
  if (FAILED(result)) return failure(path, static_cast<unsigned long>(result));
  result = operation->DeleteItem(item.get(), nullptr);
  // DeleteItem only queues the deletion; PerformOperations carries it out. E_NOTIMPL from either
  // one leads to the older call below.
  if (SUCCEEDED(result)) result = operation->PerformOperations();
  // wine has the object but not its work.
  if (result == E_NOTIMPL) return recycleByOlderShell(path);
  BOOL aborted = FALSE;
  // PerformOperations can succeed although the deletion was called off, so the item counts as
  // recycled only if this flag stays FALSE as well.
  if (SUCCEEDED(result)) operation->GetAnyOperationsAborted(&aborted);
  if (FAILED(result)) return failure(path, static_cast<unsigned long>(result));
  if (aborted != FALSE) return failure(path, ERROR_CANCELLED);
  return std::nullopt;
}

// Climbs from folder towards the install folder and stops at the first one that holds something or
// cannot be removed. With the install folder C:\Q and folder C:\Q\a\b, it tries b, then a, then Q.
// A folder outside the install folder is left alone.
void WindowsFileSystem::removeEmptiedFolders(fs::path folder) const {
  if (installFolder_.empty()) return;
  // Up to the install folder itself, never above it.
  while (WindowsPaths::isBelow(folder, installFolder_) ||
         WindowsPaths::isSame(folder, installFolder_)) {
    std::error_code error;
    if (!fs::is_empty(folder, error) || error) return;
    // RemoveDirectoryW refuses a folder that is not empty, so a file that appears after the check
    // above is kept.
    if (RemoveDirectoryW(folder.c_str()) == FALSE) return;
    if (WindowsPaths::isSame(folder, installFolder_)) return;
    folder = folder.parent_path();
  }
}

std::optional<std::string> WindowsFileSystem::moveToTrash(const fs::path& path) {
  if (auto error = recycle(path)) return error;
  removeEmptiedFolders(path.parent_path());
  return std::nullopt;
}

std::optional<std::string> WindowsFileSystem::copy(const fs::path& from, const fs::path& to) {
  std::error_code error;
  // Checked before any folder is made, so that a refused copy leaves nothing new behind.
  if (fs::exists(to, error)) return failure(to, ERROR_ALREADY_EXISTS);
  fs::create_directories(to.parent_path(), error);
  if (error) return failure(to.parent_path(), error);
  return copyTree(from, to);
}

std::optional<std::string> WindowsFileSystem::writeFile(const fs::path& path,
                                                        const std::string& content) {
  std::error_code error;
  fs::create_directories(path.parent_path(), error);
  if (error) return failure(path.parent_path(), error);
  // Whole or not at all: a file beside it, then put in its place in one step.
  fs::path partial = path;
  partial += L".partial";
  // Sharing nothing keeps a second writer out of the partial file while it is open, and
  // CREATE_ALWAYS empties one left over from an earlier run.
  HANDLE file = CreateFileW(partial.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                            FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return failure(partial, GetLastError());
  DWORD written = 0;
  // Flushed before the rename, so that the final name does not come to stand for content still in
  // the cache. A short write counts as failed.
  const bool wrote = WriteFile(file, content.data(), static_cast<DWORD>(content.size()), &written,
                               nullptr) != FALSE &&
                     written == content.size() && FlushFileBuffers(file) != FALSE;
  // Read before CloseHandle and DeleteFileW, which may change the thread's last error.
  const DWORD writeError = GetLastError();
  CloseHandle(file);
  if (!wrote) {
    DeleteFileW(partial.c_str());
    return failure(path, writeError);
  }
  if (MoveFileExW(partial.c_str(), path.c_str(),
                  MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH) == FALSE) {
    const DWORD moveError = GetLastError();
    DeleteFileW(partial.c_str());
    return failure(path, moveError);
  }
  return std::nullopt;
}

// None means that the file could not be opened or read. An empty file gives an empty string:
// copying no characters sets the fail bit on content, not the bad bit on file. Binary mode keeps
// line breaks as they are.
std::optional<std::string> WindowsFileSystem::readFile(const fs::path& path) const {
  std::ifstream file(path, std::ios::binary);
  if (!file) return std::nullopt;
  std::ostringstream content;
  content << file.rdbuf();
  if (file.bad()) return std::nullopt;
  return content.str();
}

void WindowsWorkspace::openNewInstance(const fs::path& application, Completion done) {
  // Quoted so that a path with spaces stays one argument. The string is writable because
  // CreateProcessW may change the command line it is given.
  std::wstring commandLine = L"\"" + application.wstring() + L"\"";
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION process{};
  // Its own folder, as the Start menu's shortcut starts it; it takes over from this copy, which
  // quits once it has started, instead of handing over to it.
  const fs::path folder = application.parent_path();
  const std::wstring variable(RunningCopy::takeOverVariable);
  // The new process gets a copy of this one's environment, as no other is passed to
  // CreateProcessW, so the variable has to be set before the start.
  SetEnvironmentVariableW(variable.c_str(), L"1");
  const BOOL started = CreateProcessW(application.c_str(), commandLine.data(), nullptr, nullptr,
                                      FALSE, 0, nullptr, folder.c_str(), &startup, &process);
  // Saved before the next call, which may change it.
  const DWORD error = GetLastError();
  // Removed again whether or not the start succeeded, so that programs started later do not
  // inherit it.
  SetEnvironmentVariableW(variable.c_str(), nullptr);
  if (started == FALSE) {
    done(failure(application, error));
    return;
  }
  // Closing the handles does not end the new process; keeping them would leak two for each start.
  CloseHandle(process.hThread);
  CloseHandle(process.hProcess);
  done(std::nullopt);
}

// Returns at once; done is called on the new thread, with the error or none. The thread captures
// copies and not this object, so the workspace may be destroyed while it runs.
void WindowsWorkspace::startMovingToTrash(const fs::path& item, Completion done) {
  const bool installed = WindowsPaths::isBelow(item, installFolder_);
  std::thread([item, installed, done = std::move(done)] {
    auto error = WindowsFileSystem::recycle(item);
    if (!error && installed) {
      // Nothing to uninstall is left for Apps & features to offer, nor for Startup apps to list.
      RegDeleteTreeW(HKEY_CURRENT_USER, uninstallKey);
      RegDeleteKeyValueW(HKEY_CURRENT_USER, widen(StartupEntry::approvedKey).c_str(),
                         widen(StartupEntry::valueName).c_str());
    }
    // The results of the registry calls are not looked at: once the item is in the Recycle Bin,
    // success is reported even if an entry was absent.
    done(std::move(error));
  }).detach();
}

std::vector<std::wstring> WindowsRunningApps::executablesOf(std::string_view identifier) {
  if (identifier == WindowsAppIdentity::applicationIdentifier) {
    return {widen(WindowsInstallRules::trayApplication)};
  }
  // The headset maker's companion application for Windows.
  if (identifier == "com.shokz.connect") return {L"ShokzConnect.exe", L"Shokz Connect.exe"};
  return {};
}

std::vector<RunningApps::ProcessId> WindowsRunningApps::withIdentifier(
    std::string_view identifier) const {
  std::vector<ProcessId> found;
  const auto names = executablesOf(identifier);
  if (names.empty()) return found;
  HANDLE snapshot = CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0);
  if (snapshot == INVALID_HANDLE_VALUE) return found;
  const DWORD session = sessionOf(GetCurrentProcessId());
  PROCESSENTRY32W entry{};
  // Process32FirstW fails unless the size is filled in beforehand.
  entry.dwSize = sizeof entry;
  for (BOOL more = Process32FirstW(snapshot, &entry); more != FALSE;
       more = Process32NextW(snapshot, &entry)) {
    auto* const begin = std::begin(entry.szExeFile);
    const std::wstring name(begin, std::find(begin, std::end(entry.szExeFile), L'\0'));
    const bool ours = std::any_of(names.begin(), names.end(), [&](const std::wstring& wanted) {
      return sameName(name, wanted);
    });
    // This user's desktop session only: another user's copy is theirs.
    if (ours && sessionOf(entry.th32ProcessID) == session) {
      found.push_back(static_cast<ProcessId>(entry.th32ProcessID));
    }
  }
  CloseHandle(snapshot);
  // Adds to what earlier calls found, and terminate accepts only ids from this set. It is mutable
  // because the lookup itself is const.
  named_.insert(found.begin(), found.end());
  return found;
}

RunningApps::ProcessId WindowsRunningApps::current() const {
  return static_cast<ProcessId>(GetCurrentProcessId());
}

void WindowsRunningApps::terminate(ProcessId application) {
  if (!named_.contains(application)) return;
  struct Search {
    DWORD process;
  } search{static_cast<DWORD>(application)};
  // EnumWindows calls back before it returns, so search can live on the stack. It visits top-level
  // windows, and the class name picks out the message loop's among those the process owns.
  // WM_CLOSE is posted, not sent, so a program that hangs does not block this one.
  EnumWindows(
      [](HWND window, LPARAM data) -> BOOL {
        const auto* wanted = reinterpret_cast<const Search*>(data);  // NOLINT: Win32's form
        DWORD owner = 0;
        GetWindowThreadProcessId(window, &owner);
        std::array<wchar_t, 64> type{};
        GetClassNameW(window, type.data(), static_cast<int>(type.size()));
        if (owner == wanted->process && std::wstring(type.data()) == L"QuillbyMessageLoop") {
          PostMessageW(window, WM_CLOSE, 0, 0);
        }
        return TRUE;
      },
      reinterpret_cast<LPARAM>(&search));  // NOLINT: Win32's form
}

}  // namespace quillby
