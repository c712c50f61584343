#pragma once

#include "protocol/proto.h"

namespace quillby {

// One of the five things the application can ask of the dongle.
class Request {
 public:
  enum class Kind { openLink, closeLink, connectionStatus, linkStatus, battery };

  static Request openLink(Bytes address) { return Request(Kind::openLink, std::move(address)); }
  static Request closeLink(Bytes address) { return Request(Kind::closeLink, std::move(address)); }
  static Request connectionStatus() { return Request(Kind::connectionStatus); }
  static Request linkStatus() { return Request(Kind::linkStatus); }
  static Request battery() { return Request(Kind::battery); }

  Kind kind() const { return kind_; }
  // Empty for the cases without an address.
  const Bytes& address() const { return address_; }
  // The 512-byte output report, built afresh.
  Bytes report() const;

  friend bool operator==(const Request&, const Request&) = default;

 private:
  explicit Request(Kind kind, Bytes address = {}) : kind_(kind), address_(std::move(address)) {}

  Kind kind_;
  Bytes address_;
};

// A request and how many seconds to wait before sending it; 0 or less means at once.
struct Action {
  Request request;
  double after = 0;

  // Implicit: a request alone is an action at once.
  Action(Request r, double delay = 0)  // NOLINT(google-explicit-constructor)
      : request(std::move(r)), after(delay) {}

  friend bool operator==(const Action&, const Action&) = default;
};

}  // namespace quillby
