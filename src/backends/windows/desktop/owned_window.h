#pragma once

#include <windows.h>

// Top-level windows of an object of ours: the class registered once, each window handing its
// messages to the object given as CreateWindowExW's last argument, for as long as the object's
// window is that one.
namespace quillby::OwnedWindow {

// Owner has `HWND window() const` and `LRESULT onMessage(UINT, WPARAM, LPARAM)`.
template <class Owner>
LRESULT CALLBACK procedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_NCCREATE) {
    const auto* create = reinterpret_cast<CREATESTRUCTW*>(lParam);  // NOLINT: Win32's form
    SetWindowLongPtrW(window, GWLP_USERDATA,
                      reinterpret_cast<LONG_PTR>(create->lpCreateParams));  // NOLINT
  }
  auto* owner = reinterpret_cast<Owner*>(GetWindowLongPtrW(window, GWLP_USERDATA));  // NOLINT
  if (owner == nullptr || owner->window() != window) {
    return DefWindowProcW(window, message, wParam, lParam);
  }
  return owner->onMessage(message, wParam, lParam);
}

// Registers the class (again harmlessly) and makes a window of it for owner, not yet shown.
HWND create(const wchar_t* className, WNDPROC procedure, const wchar_t* title, DWORD style,
            void* owner);
// Moves and sizes the window to the place Windows suggests with WM_DPICHANGED (its lParam).
void takeSuggestedPlace(HWND window, LPARAM suggested);
// logical pixels at dpi.
int scaled(double logical, UINT dpi);

}  // namespace quillby::OwnedWindow
