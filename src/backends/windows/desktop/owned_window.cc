/*
 * Creates, places and scales top-level windows whose messages go to an owning object through the
 * header's procedure template.
 */
#include "backends/windows/desktop/owned_window.h"

#include <cmath>

namespace quillby::OwnedWindow {

HWND create(const wchar_t* className, WNDPROC procedure, const wchar_t* title, DWORD style,
            void* owner) {
  HINSTANCE instance = GetModuleHandleW(nullptr);
  WNDCLASSEXW type{};
  type.cbSize = sizeof type;
  type.lpfnWndProc = procedure;
  type.hInstance = instance;
  type.hCursor = LoadCursorW(nullptr, IDC_ARROW);
  type.hbrBackground = GetSysColorBrush(COLOR_WINDOW);
  type.lpszClassName = className;
  type.style = CS_HREDRAW | CS_VREDRAW;
  RegisterClassExW(&type);  // fails harmlessly once registered
  // The owner reaches the procedure with WM_NCCREATE. Messages sent before this returns get
  // default handling as long as the owner's window() does not yet give this handle. The result is
  // null on failure.
  return CreateWindowExW(0, className, title, style, CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT,
                         CW_USEDEFAULT, nullptr, nullptr, instance, owner);
}

void takeSuggestedPlace(HWND window, LPARAM suggested) {
  const auto* place = reinterpret_cast<const RECT*>(suggested);  // NOLINT: Win32's form
  SetWindowPos(window, nullptr, place->left, place->top, place->right - place->left,
               place->bottom - place->top, SWP_NOZORDER | SWP_NOACTIVATE);
}

// Rounds to the nearest pixel, halves away from zero: 10 at 120 DPI is 10 * 120 / 96 = 12.5, so
// 13.
int scaled(double logical, UINT dpi) {
  return static_cast<int>(std::lround(logical * dpi / USER_DEFAULT_SCREEN_DPI));
}

}  // namespace quillby::OwnedWindow
