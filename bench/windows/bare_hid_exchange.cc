// The least a Windows program can cost that asks the dongle as `quillby.exe watch` does: the bare
// message loop (bare_message_loop.cc) plus the dongle's collection, opened shared and overlapped,
// with one overlapped read always pending, waited on by the loop, and every 15 s a connection
// request written on a second thread. Nothing else: no history, no log, no settings. What
// bench/measure_windows.sh puts beside `quillby.exe watch --json` to tell wine's own cost of an
// overlapped exchange from the application's.
// clang-format off
#include <windows.h>
#include <setupapi.h>
// clang-format on

// mingw's HID headers declare C functions without saying so, and hidpi.h needs hidusage.h first.
extern "C" {
// clang-format off
#include <hidusage.h>
#include <hidpi.h>
#include <hidsdi.h>
// clang-format on
}

#include <cstdio>
#include <vector>

#include "protocol/proto.h"

namespace {

struct Collection {
  HANDLE handle = INVALID_HANDLE_VALUE;
  USHORT inputLength = 0;
};

Collection consumerCollection(const GUID& guid) {
  Collection found;
  HDEVINFO set =
      SetupDiGetClassDevsW(&guid, nullptr, nullptr, DIGCF_PRESENT | DIGCF_DEVICEINTERFACE);
  SP_DEVICE_INTERFACE_DATA item{};
  item.cbSize = sizeof item;
  for (DWORD index = 0; found.handle == INVALID_HANDLE_VALUE &&
                        SetupDiEnumDeviceInterfaces(set, nullptr, &guid, index, &item) != FALSE;
       ++index) {
    DWORD size = 0;
    SetupDiGetDeviceInterfaceDetailW(set, &item, nullptr, 0, &size, nullptr);
    std::vector<BYTE> buffer(size, 0);
    auto* detail = reinterpret_cast<SP_DEVICE_INTERFACE_DETAIL_DATA_W*>(buffer.data());
    detail->cbSize = sizeof(SP_DEVICE_INTERFACE_DETAIL_DATA_W);
    if (!SetupDiGetDeviceInterfaceDetailW(set, &item, detail, size, nullptr, nullptr)) continue;
    HANDLE handle = CreateFileW(detail->DevicePath, GENERIC_READ | GENERIC_WRITE,
                                FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                                FILE_FLAG_OVERLAPPED, nullptr);
    if (handle == INVALID_HANDLE_VALUE) continue;
    HIDD_ATTRIBUTES attributes{};
    attributes.Size = sizeof attributes;
    PHIDP_PREPARSED_DATA data = nullptr;
    HIDP_CAPS caps{};
    if (HidD_GetAttributes(handle, &attributes) &&
        attributes.VendorID == quillby::Proto::vendorID && HidD_GetPreparsedData(handle, &data)) {
      HidP_GetCaps(data, &caps);
      HidD_FreePreparsedData(data);
    }
    if (caps.UsagePage == quillby::Proto::usagePage) {
      found = {handle, caps.InputReportByteLength};
    } else {
      CloseHandle(handle);
    }
  }
  SetupDiDestroyDeviceInfoList(set);
  return found;
}

struct Writer {
  HANDLE device;
  HANDLE due;  // set by the loop: write one request now
};

DWORD WINAPI writeRequests(void* argument) {
  const auto* writer = static_cast<const Writer*>(argument);
  const auto report = quillby::Proto::connectionRequest();
  OVERLAPPED overlapped{};
  overlapped.hEvent = CreateEventW(nullptr, TRUE, FALSE, nullptr);
  for (;;) {
    WaitForSingleObject(writer->due, INFINITE);
    if (!WriteFile(writer->device, report.data(), static_cast<DWORD>(report.size()), nullptr,
                   &overlapped) &&
        GetLastError() != ERROR_IO_PENDING) {
      continue;
    }
    WaitForSingleObject(overlapped.hEvent, 1000);
  }
}

}  // namespace

int main() {
  GUID guid{};
  HidD_GetHidGuid(&guid);
  Collection collection;
  // The device service may still be starting the collection.
  for (int tries = 0; tries < 50 && collection.handle == INVALID_HANDLE_VALUE; ++tries) {
    collection = consumerCollection(guid);
    if (collection.handle == INVALID_HANDLE_VALUE) Sleep(200);
  }
  if (collection.handle == INVALID_HANDLE_VALUE) {
    std::fputs("no dongle\n", stderr);
    return 1;
  }

  const HINSTANCE instance = GetModuleHandleW(nullptr);
  WNDCLASSEXW type{};
  type.cbSize = sizeof type;
  type.lpfnWndProc = DefWindowProcW;
  type.hInstance = instance;
  type.lpszClassName = L"BareHidExchange";
  RegisterClassExW(&type);
  CreateWindowExW(0, L"BareHidExchange", L"", WS_OVERLAPPED, 0, 0, 0, 0, nullptr, nullptr, instance,
                  nullptr);

  Writer writer{collection.handle, CreateEventW(nullptr, FALSE, FALSE, nullptr)};
  CreateThread(nullptr, 0, writeRequests, &writer, 0, nullptr);

  std::vector<BYTE> input(collection.inputLength > 0 ? collection.inputLength : 1024);
  OVERLAPPED read{};
  read.hEvent = CreateEventW(nullptr, TRUE, FALSE, nullptr);
  unsigned long reports = 0;
  const auto issue = [&] {
    ReadFile(collection.handle, input.data(), static_cast<DWORD>(input.size()), nullptr, &read);
  };
  issue();
  ULONGLONG next = GetTickCount64();
  for (;;) {
    const ULONGLONG now = GetTickCount64();
    const DWORD woke = MsgWaitForMultipleObjectsEx(1, &read.hEvent,
                                                   next > now ? static_cast<DWORD>(next - now) : 0,
                                                   QS_ALLINPUT, MWMO_INPUTAVAILABLE);
    MSG message;
    while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&message);
    if (woke == WAIT_OBJECT_0) {
      DWORD count = 0;
      if (!GetOverlappedResult(collection.handle, &read, &count, FALSE)) {
        std::fprintf(stderr, "read failed: %lu\n", GetLastError());
        return 1;
      }
      if (count > 0 && ++reports == 1) {
        std::puts("first report");
        std::fflush(stdout);
      }
      issue();
    }
    if (GetTickCount64() >= next) {
      next += 15000;
      SetEvent(writer.due);
    }
  }
}
