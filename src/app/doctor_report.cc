#include "app/doctor_report.h"

#include <algorithm>

#include "text/json_string.h"
#include "text/language.h"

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

// The verdict as a person reads it.
std::string verdictText(HostCheck::Verdict verdict, const Language& language) {
  switch (verdict) {
    case HostCheck::Verdict::ok:
      // TRANSLATORS: the verdict of a check in `quillby doctor`.
      return language.text("ok");
    case HostCheck::Verdict::warning:
      // TRANSLATORS: the verdict of a check in `quillby doctor`.
      return language.text("warning");
    case HostCheck::Verdict::failed:
      break;
  }
  // TRANSLATORS: the verdict of a failed check in `quillby doctor`, in capitals where the
  // language has them, so that it stands out.
  return language.text("FAILED");
}

// Characters as a terminal counts them, near enough: UTF-8 continuation bytes take no column.
std::size_t columns(std::string_view text) {
  return static_cast<std::size_t>(std::count_if(text.begin(), text.end(), [](char c) {
    return (static_cast<unsigned char>(c) & 0xC0U) != 0x80U;
  }));
}

// The verdict as the first column of the text, all of one width: the widest and a space.
std::string verdictColumn(HostCheck::Verdict verdict, const Language& language) {
  std::size_t width = 0;
  for (const auto each :
       {HostCheck::Verdict::ok, HostCheck::Verdict::warning, HostCheck::Verdict::failed}) {
    width = std::max(width, columns(verdictText(each, language)));
  }
  std::string column = verdictText(verdict, language);
  column.append(width + 1 - columns(column), ' ');
  return column;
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

std::string text(const std::vector<HostCheck>& checks, const Language& language) {
  const std::string indent(columns(verdictColumn(HostCheck::Verdict::ok, language)), ' ');
  std::string out;
  for (const auto& check : checks) {
    out += verdictColumn(check.verdict, language) +
           language.text("%s: %s", {check.title, check.summary}) + "\n";
    for (const auto& detail : check.details) out += indent + detail + "\n";
    if (!check.fix.empty()) out += indent + language.text("Fix: %s", {check.fix}) + "\n";
  }
  out += exitStatus(checks) == ExitStatus::ready
             ? language.text("Everything needed to read the battery is in place.")
             : language.text("Reading the battery needs what failed above.");
  return out + "\n";
}

std::string json(const std::vector<HostCheck>& checks) {
  std::string out = "{\"ready\":";
  out += exitStatus(checks) == ExitStatus::ready ? "true" : "false";
  out += ",\"checks\":[";
  bool first = true;
  for (const auto& check : checks) {
    if (!first) out += ',';
    first = false;
    out += "{\"name\":" + jsonString(check.name);
    out += ",\"title\":" + jsonString(check.title);
    out += ",\"verdict\":" + jsonString(verdictWord(check.verdict));
    out += ",\"summary\":" + jsonString(check.summary);
    out += ",\"details\":[";
    for (std::size_t i = 0; i < check.details.size(); ++i) {
      if (i > 0) out += ',';
      out += jsonString(check.details[i]);
    }
    out += "],\"fix\":" + (check.fix.empty() ? std::string("null") : jsonString(check.fix));
    out += ",\"needed\":";
    out += check.needed ? "true" : "false";
    out += '}';
  }
  out += "]}";
  return out;
}

}  // namespace quillby::DoctorReport
