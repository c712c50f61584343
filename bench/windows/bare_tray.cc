// The least a Windows program with an icon in the notification area costs: a hidden window, one
// Shell_NotifyIconW icon drawn once as a 16 px DIB section, and a wait in
// MsgWaitForMultipleObjectsEx that wakes for a 15 s and a 60 s timer and does nothing more. What
// bench/measure_windows_tray.sh puts beside quillby-tray.exe. Built the same way (mingw-w64,
// static), with the same manifest's settings given at run time.
#include <windows.h>
// After windows.h.
#include <shellapi.h>

#include <cstdint>

namespace {

HICON drawIcon() {
  constexpr int size = 16;
  BITMAPINFO info{};
  info.bmiHeader.biSize = sizeof info.bmiHeader;
  info.bmiHeader.biWidth = size;
  info.bmiHeader.biHeight = -size;
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = 32;
  info.bmiHeader.biCompression = BI_RGB;
  void* bits = nullptr;
  HBITMAP colour = CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
  auto* pixels = static_cast<std::uint32_t*>(bits);
  for (int i = 0; i < size * size; ++i) pixels[i] = 0xFF1A1A1AU;
  BYTE clear[size * 2] = {};
  HBITMAP mask = CreateBitmap(size, size, 1, 1, clear);
  ICONINFO parts{TRUE, 0, 0, mask, colour};
  HICON icon = CreateIconIndirect(&parts);
  DeleteObject(colour);
  DeleteObject(mask);
  return icon;
}

}  // namespace

int main() {
  SetProcessDpiAwarenessContext(DPI_AWARENESS_CONTEXT_PER_MONITOR_AWARE_V2);
  const HINSTANCE instance = GetModuleHandleW(nullptr);
  WNDCLASSEXW type{};
  type.cbSize = sizeof type;
  type.lpfnWndProc = DefWindowProcW;
  type.hInstance = instance;
  type.lpszClassName = L"BareTray";
  RegisterClassExW(&type);
  HWND window = CreateWindowExW(0, L"BareTray", L"", WS_OVERLAPPED, 0, 0, 0, 0, nullptr, nullptr,
                                instance, nullptr);
  NOTIFYICONDATAW data{};
  data.cbSize = sizeof data;
  data.hWnd = window;
  data.uID = 1;
  data.uFlags = NIF_ICON | NIF_TIP | NIF_MESSAGE;
  data.uCallbackMessage = WM_APP + 1;
  data.hIcon = drawIcon();
  lstrcpyW(data.szTip, L"Bare tray");
  Shell_NotifyIconW(NIM_ADD, &data);
  data.uVersion = NOTIFYICON_VERSION_4;
  Shell_NotifyIconW(NIM_SETVERSION, &data);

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
