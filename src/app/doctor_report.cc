/*
 * Turns a list of host checks into a process exit status, text for a terminal or one JSON object.
 * exitStatus() settles readiness, and both text() and json() take their overall verdict from it,
 * so the three agree for the same list. The functions keep no state and follow the order of the
 * list.
 */
#include "app/doctor_report.h"

#include <algorithm>

#include "app/status_report.h"

namespace quillby::DoctorReport {
namespace {

std::string verdictWord(HostCheck::Verdict verdict) {
  switch (verdict) {
    case HostCheck::Verdict::ok:
      return "ok";
    case HostCheck::Verdict::warning:
      return "warning";
    case HostCheck::Verdict::failed:
      return "failed";
  }
  // Reached when the value matches no enumerator; it then counts as the worst verdict, as in
  // verdictColumn().
  return "failed";
}

// The verdict as the first column of the text, all of one width.
std::string verdictColumn(HostCheck::Verdict verdict) {
  switch (verdict) {
    case HostCheck::Verdict::ok:
      return "ok      ";
    case HostCheck::Verdict::warning:
      return "warning ";
    case HostCheck::Verdict::failed:
      return "FAILED  ";
  }
  return "FAILED  ";
}

}  // namespace

int exitStatus(const std::vector<HostCheck>& checks) {
  // An empty list counts as ready. A failed check with needed false leaves the status at 0, though
  // its line in the text still says FAILED.
  const bool ready = std::none_of(checks.begin(), checks.end(), [](const HostCheck& check) {
    return check.needed && check.verdict == HostCheck::Verdict::failed;
  });
  return ready ? ExitStatus::ready : ExitStatus::notReady;
}

std::string text(const std::vector<HostCheck>& checks) {
  // Eight spaces match the width of the verdict column, so details and fixes start under the
  // title.
  const std::string indent(8, ' ');
  std::string out;
  for (const auto& check : checks) {
    out += verdictColumn(check.verdict) + check.title + ": " + check.summary + "\n";
    for (const auto& detail : check.details) out += indent + detail + "\n";
    if (!check.fix.empty()) out += indent + "Fix: " + check.fix + "\n";
  }
  out += exitStatus(checks) == ExitStatus::ready
             ? "Everything needed to read the battery is in place.\n"
             : "Reading the battery needs what failed above.\n";
  return out;
}

std::string json(const std::vector<HostCheck>& checks) {
  std::string out = "{\"ready\":";
  out += exitStatus(checks) == ExitStatus::ready ? "true" : "false";
  out += ",\"checks\":[";
  bool first = true;
  for (const auto& check : checks) {
    if (!first) out += ',';
    first = false;
    out += "{\"name\":" + StatusReport::quoted(check.name);
    out += ",\"title\":" + StatusReport::quoted(check.title);
    out += ",\"verdict\":" + StatusReport::quoted(verdictWord(check.verdict));
    out += ",\"summary\":" + StatusReport::quoted(check.summary);
    out += ",\"details\":[";
    for (std::size_t i = 0; i < check.details.size(); ++i) {
      if (i > 0) out += ',';
      out += StatusReport::quoted(check.details[i]);
    }
    // An absent fix stays in the object as null, so a reader finds the same keys for each check.
    out +=
        "],\"fix\":" + (check.fix.empty() ? std::string("null") : StatusReport::quoted(check.fix));
    out += ",\"needed\":";
    out += check.needed ? "true" : "false";
    out += '}';
  }
  out += "]}";
  return out;
}

}  // namespace quillby::DoctorReport
