#pragma once

#include <algorithm>
#include <cstdint>
#include <optional>
#include <utility>
#include <vector>

#include "transport/device_filter.h"

namespace quillby {

// The attached dongles, oldest first, and the maker's other devices. The newest dongle still
// attached is the current one. Handles need only equality; nothing is de-duplicated.
template <class Handle>
class DeviceRegistry {
 public:
  enum class Addition { firstDongle, anotherDongle, other };

  struct Removal {
    enum class Kind { dongle, unknown, other };
    Kind kind;
    bool last = false;  // only for dongle: no dongle remains

    static Removal dongle(bool isLast) { return Removal{Kind::dongle, isLast}; }
    static Removal unknown() { return Removal{Kind::unknown}; }
    static Removal other() { return Removal{Kind::other}; }

    friend bool operator==(const Removal& a, const Removal& b) {
      return a.kind == b.kind && (a.kind != Kind::dongle || a.last == b.last);
    }
  };

  bool hasDongle() const { return !dongles_.empty(); }

  std::optional<Handle> current() const {
    if (dongles_.empty()) return std::nullopt;
    return dongles_.back();
  }

  std::vector<std::int64_t> otherProductIDs() const {
    std::vector<std::int64_t> ids;
    ids.reserve(others_.size());
    for (const auto& other : others_) ids.push_back(other.second);
    return ids;
  }

  Addition add(Handle handle, DeviceKind kind) {
    if (!kind.isDongle()) {
      others_.emplace_back(std::move(handle), kind.productID());
      return Addition::other;
    }
    const bool first = dongles_.empty();
    dongles_.push_back(std::move(handle));
    return first ? Addition::firstDongle : Addition::anotherDongle;
  }

  // An entry among the other devices is looked for first.
  Removal remove(const Handle& handle) {
    const auto other = std::find_if(others_.begin(), others_.end(),
                                    [&](const auto& entry) { return entry.first == handle; });
    if (other != others_.end()) {
      others_.erase(other);
      return Removal::other();
    }
    const auto dongle = std::find(dongles_.begin(), dongles_.end(), handle);
    if (dongle == dongles_.end()) return Removal::unknown();
    dongles_.erase(dongle);
    return Removal::dongle(dongles_.empty());
  }

 private:
  std::vector<Handle> dongles_;
  std::vector<std::pair<Handle, std::int64_t>> others_;
};

}  // namespace quillby
