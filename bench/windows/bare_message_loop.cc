// The least a Windows program waiting on a message loop can cost: a hidden window and a wait in
// MsgWaitForMultipleObjectsEx that wakes for a 15 s and a 60 s timer, and does nothing more. What
// bench/measure_windows.sh puts beside `quillby.exe watch --json`.
#include <windows.h>

int main() {
  const HINSTANCE instance = GetModuleHandleW(nullptr);
  WNDCLASSEXW type{};
  type.cbSize = sizeof type;
  type.lpfnWndProc = DefWindowProcW;
  type.hInstance = instance;
  type.lpszClassName = L"BareMessageLoop";
  RegisterClassExW(&type);
  CreateWindowExW(0, L"BareMessageLoop", L"", WS_OVERLAPPED, 0, 0, 0, 0, nullptr, nullptr, instance,
                  nullptr);
  HANDLE wake = CreateEventW(nullptr, FALSE, FALSE, nullptr);
  ULONGLONG next15 = GetTickCount64() + 15000;
  ULONGLONG next60 = GetTickCount64() + 60000;
  for (;;) {
    const ULONGLONG now = GetTickCount64();
    const ULONGLONG due = next15 < next60 ? next15 : next60;
    MsgWaitForMultipleObjectsEx(1, &wake, due > now ? static_cast<DWORD>(due - now) : 0,
                                QS_ALLINPUT, MWMO_INPUTAVAILABLE);
    MSG message;
    while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&message);
    const ULONGLONG after = GetTickCount64();
    if (after >= next15) next15 += 15000;
    if (after >= next60) next60 += 60000;
  }
}
