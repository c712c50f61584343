#include "backends/windows/desktop/running_copy.h"

#include <windows.h>

namespace quillby::RunningCopy {

bool claim(double waitSeconds) {
  // Held until the process ends: never closed.
  HANDLE mutex = CreateMutexW(nullptr, FALSE, L"Local\\Quillby.TrayApplication");
  if (mutex == nullptr) return true;
  const auto milliseconds = static_cast<DWORD>(waitSeconds * 1000);
  const DWORD waited = WaitForSingleObject(mutex, milliseconds);
  // Abandoned: the copy that held it ended without letting go, which is as good.
  return waited == WAIT_OBJECT_0 || waited == WAIT_ABANDONED;
}

}  // namespace quillby::RunningCopy
