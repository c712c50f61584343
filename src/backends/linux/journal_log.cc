#include "backends/linux/journal_log.h"

#include <sys/socket.h>
#include <sys/un.h>
#include <syslog.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <string_view>
#include <utility>

namespace quillby {
namespace {

constexpr const char* journalSocket = "/run/systemd/journal/socket";

void appendLength(std::string& out, std::uint64_t length) {
  for (unsigned byte = 0; byte < 8; ++byte) {
    out.push_back(static_cast<char>((length >> (8U * byte)) & 0xFFU));
  }
}

}  // namespace

// The terminal check is made once, here; redirecting standard error later does not change the
// choice.
JournalLog::JournalLog(bool echoToTerminal, Sink sink)
    : echo_(echoToTerminal && ::isatty(STDERR_FILENO) == 1), sink_(std::move(sink)) {}

void JournalLog::write(const std::string& category, LogLevel level, const std::string& message) {
  const int priority = level == LogLevel::error ? LOG_ERR : LOG_INFO;
  sink_({"MESSAGE=" + message, "PRIORITY=" + std::to_string(priority), "SYSLOG_IDENTIFIER=quillby",
         "QUILLBY_SUBSYSTEM=local.quillby", "QUILLBY_CATEGORY=" + category});
  // NOLINTNEXTLINE(cert-err33-c): a terminal that takes no echo has nowhere to be told so
  if (echo_) std::fprintf(stderr, "quillby %s: %s\n", category.c_str(), message.c_str());
}

void JournalLog::sendToJournal(const std::vector<std::string>& fields) {
  sendTo(journalSocket, fields);
}

void JournalLog::sendTo(const std::string& path, const std::vector<std::string>& fields) {
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  if (path.size() >= sizeof(address.sun_path)) return;
  path.copy(static_cast<char*>(address.sun_path), path.size());
  const int fd = ::socket(AF_UNIX, SOCK_DGRAM | SOCK_CLOEXEC, 0);
  if (fd < 0) return;
  const std::string entry = datagram(fields);
  // Our entries are lines, far below what one datagram holds; journald takes it whole or not.
  // NOLINTNEXTLINE(cppcoreguidelines-pro-type-reinterpret-cast): the socket API's address type
  const auto* to = reinterpret_cast<const sockaddr*>(&address);
  static_cast<void>(::sendto(fd, entry.data(), entry.size(), MSG_NOSIGNAL, to, sizeof(address)));
  ::close(fd);
}

// Fields as counted bytes, never through a format: a message is data, newlines and all.
std::string JournalLog::datagram(const std::vector<std::string>& fields) {
  std::string out;
  for (const std::string_view field : fields) {
    const auto equals = field.find('=');
    if (equals == std::string_view::npos) continue;
    const auto value = field.substr(equals + 1);
    if (value.find('\n') == std::string_view::npos) {
      out.append(field).push_back('\n');
      continue;
    }
    out.append(field.substr(0, equals)).push_back('\n');
    appendLength(out, value.size());
    out.append(value).push_back('\n');
  }
  return out;
}

}  // namespace quillby
