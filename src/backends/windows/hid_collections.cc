/*
 * Lists the HID collections that are present and reads what each one reports about itself. The
 * paths that present returns are what identify opens; it combines the vendor and product from the
 * device attributes with the usage page from capabilitiesOf. Failures come back as an empty
 * optional or a shorter list, not as exceptions of this code's own.
 */
#include "backends/windows/hid_collections.h"

#include <setupapi.h>

// mingw's HID headers declare C functions without saying so, and hidpi.h needs hidusage.h first.
extern "C" {
// clang-format off
#include <hidusage.h>
#include <hidpi.h>
#include <hidsdi.h>
// clang-format on
}

#include <cwctype>

#include "backends/windows/wide_text.h"

namespace quillby::HidCollections {

GUID interfaceClass() {
  GUID guid{};
  HidD_GetHidGuid(&guid);
  return guid;
}

// Both sides of a comparison have to pass through this.
std::wstring comparable(std::wstring path) {
  for (auto& c : path) c = static_cast<wchar_t>(std::towlower(static_cast<wint_t>(c)));
  return path;
}

// The handle stays the caller's. The preparsed data is freed before the result is checked, so
// neither way out leaks it.
std::optional<Capabilities> capabilitiesOf(HANDLE handle) {
  PHIDP_PREPARSED_DATA data = nullptr;
  if (HidD_GetPreparsedData(handle, &data) == FALSE) return std::nullopt;
  HIDP_CAPS caps{};
  const bool read = HidP_GetCaps(data, &caps) == HIDP_STATUS_SUCCESS;
  HidD_FreePreparsedData(data);
  if (!read) return std::nullopt;
  return Capabilities{caps.UsagePage, caps.InputReportByteLength, caps.OutputReportByteLength};
}

std::optional<HidDeviceRecord> identify(const std::wstring& path) {
  HANDLE handle = CreateFileW(path.c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                              OPEN_EXISTING, 0, nullptr);
  if (handle == INVALID_HANDLE_VALUE) return std::nullopt;
  // Taken only after the check above, since its destructor closes whatever it holds; it covers the
  // returns below.
  const CollectionHandle owned(handle);
  HIDD_ATTRIBUTES attributes{};
  attributes.Size = sizeof attributes;
  if (HidD_GetAttributes(handle, &attributes) == FALSE) return std::nullopt;
  HidDeviceRecord record;
  record.vendor = attributes.VendorID;
  record.product = attributes.ProductID;
  // Without capabilities the record is still returned, its usage page left at the default.
  if (const auto caps = capabilitiesOf(handle)) record.usagePage = caps->usagePage;
  record.path = narrow(path);
  return record;
}

std::vector<std::wstring> present() {
  const GUID guid = interfaceClass();
  std::vector<std::wstring> paths;
  HDEVINFO set =
      SetupDiGetClassDevsW(&guid, nullptr, nullptr, DIGCF_PRESENT | DIGCF_DEVICEINTERFACE);
  if (set == INVALID_HANDLE_VALUE) return paths;
  SP_DEVICE_INTERFACE_DATA item{};
  item.cbSize = sizeof item;
  for (DWORD index = 0; SetupDiEnumDeviceInterfaces(set, nullptr, &guid, index, &item) != FALSE;
       ++index) {
    DWORD size = 0;
    // With no buffer this call is expected to fail; it serves to fill in the size that the path
    // needs.
    SetupDiGetDeviceInterfaceDetailW(set, &item, nullptr, 0, &size, nullptr);
    if (size < sizeof(SP_DEVICE_INTERFACE_DETAIL_DATA_W)) continue;
    std::vector<std::uint8_t> buffer(size, 0);
    // NOLINTNEXTLINE(cppcoreguidelines-pro-type-reinterpret-cast): a variable-length record
    auto* detail = reinterpret_cast<SP_DEVICE_INTERFACE_DETAIL_DATA_W*>(buffer.data());
    // The size of the fixed structure, not of the buffer: SetupAPI rejects any other value.
    detail->cbSize = sizeof(SP_DEVICE_INTERFACE_DETAIL_DATA_W);
    if (SetupDiGetDeviceInterfaceDetailW(set, &item, detail, size, nullptr, nullptr) != FALSE) {
      paths.emplace_back(detail->DevicePath);
    }
  }
  SetupDiDestroyDeviceInfoList(set);
  return paths;
}

}  // namespace quillby::HidCollections
