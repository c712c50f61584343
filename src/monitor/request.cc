/*
 * Turns a request's kind and address into the bytes to send, leaving the layout to Proto.
 */
#include "monitor/request.h"

namespace quillby {

Bytes Request::report() const {
  switch (kind_) {
    case Kind::openLink:
      return Proto::sppConnectRequest(address_);
    case Kind::closeLink:
      return Proto::sppDisconnectRequest(address_);
    // The polls never change: built once, copied for each send.
    case Kind::connectionStatus: {
      // Initialised on first use, which the language makes safe across threads; callers get their
      // own copy.
      static const Bytes report = Proto::connectionRequest();
      return report;
    }
    case Kind::linkStatus: {
      static const Bytes report = Proto::sppStatusRequest();
      return report;
    }
    case Kind::battery: {
      static const Bytes report = Proto::batteryRequest();
      return report;
    }
  }
  // Reached only by a value outside the enumeration.
  return {};
}

}  // namespace quillby
