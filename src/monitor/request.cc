#include "monitor/request.h"

namespace quillby {

Bytes Request::report() const {
  switch (kind_) {
    case Kind::openLink:
      return Proto::sppConnectRequest(address_);
    case Kind::closeLink:
      return Proto::sppDisconnectRequest(address_);
    case Kind::connectionStatus:
      return Proto::connectionRequest();
    case Kind::linkStatus:
      return Proto::sppStatusRequest();
    case Kind::battery:
      return Proto::batteryRequest();
  }
  return {};
}

}  // namespace quillby
