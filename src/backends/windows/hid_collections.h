#pragma once

#include <windows.h>

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "ports/hid_port.h"

namespace quillby {

// The HID collections Windows has, as SetupAPI and the HID library tell of them: for discovery and
// for the doctor.
namespace HidCollections {

// The HID interface class, whose arrivals and removals the system tells of.
GUID interfaceClass();

// The paths of the HID collections present.
std::vector<std::wstring> present();

// What a collection's report descriptor says of it.
struct Capabilities {
  std::int64_t usagePage = -1;
  std::size_t inputLength = 0;
  std::size_t outputLength = 0;
};
std::optional<Capabilities> capabilitiesOf(HANDLE handle);

// What a collection says of itself (vendor, product, usage page, path; id unset), asked through a
// handle that may neither read nor write, which Windows gives even for a collection another
// program holds; none when it cannot be asked.
std::optional<HidDeviceRecord> identify(const std::wstring& path);

// A path as the system compares them: without regard to case.
std::wstring comparable(std::wstring path);

}  // namespace HidCollections

// A collection's handle, closed when the last of its holders lets go.
class CollectionHandle {
 public:
  explicit CollectionHandle(HANDLE handle) : handle_(handle) {}
  ~CollectionHandle() { CloseHandle(handle_); }
  CollectionHandle(const CollectionHandle&) = delete;
  CollectionHandle& operator=(const CollectionHandle&) = delete;

  HANDLE get() const { return handle_; }

 private:
  HANDLE handle_;
};

}  // namespace quillby
