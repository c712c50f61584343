/*
 * Checks the three outputs built from one list of host checks: an exit status, a text for people
 * and a JSON line for programs. Each test makes its checks with a small helper, changes the fields
 * it cares about and compares the whole output, or for readiness its beginning. Because the
 * strings are compared exactly, a change of wording, spacing or key order in the report has to be
 * made here too.
 */
#include "app/doctor_report.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/case_table.h"

namespace quillby {
namespace {

using Verdict = HostCheck::Verdict;

// The title repeats the name, and details and fix are not given, so a test that needs them sets
// them on the returned value.
HostCheck check(std::string name, Verdict verdict, bool needed) {
  return {.name = name,
          .title = name,
          .verdict = verdict,
          .summary = "summary of " + name,
          .needed = needed};
}

TEST(DoctorReportTest, ReadyOnlyWhenEveryNeededCheckPasses) {
  struct Case {
    std::string name;
    std::vector<HostCheck> checks;
    int exit;
  };
  const Case cases[] = {
      {"all fine", {check("a", Verdict::ok, true), check("b", Verdict::ok, false)}, 0},
      {"warnings only",
       {check("a", Verdict::warning, true), check("b", Verdict::warning, false)},
       0},
      {"a check not needed failed",
       {check("a", Verdict::ok, true), check("b", Verdict::failed, false)},
       0},
      {"a needed check failed",
       {check("a", Verdict::failed, true), check("b", Verdict::ok, false)},
       1},
      {"nothing checked", {}, 0},
  };
  // Only a failed check that is also needed gives 1; a warning on a needed check still gives 0,
  // and so does an empty list. The JSON is held to the same cases, so its ready flag has to agree
  // with the exit status.
  testing::forEachCase(cases, [](const Case& c) {
    EXPECT_EQ(DoctorReport::exitStatus(c.checks), c.exit);
    EXPECT_EQ(DoctorReport::json(c.checks).starts_with(c.exit == 0 ? "{\"ready\":true"
                                                                   : "{\"ready\":false"),
              true);
  });
}

TEST(DoctorReportTest, TextGivesEachVerdictThenItsDetailsAndFix) {
  auto access = check("Access", Verdict::failed, true);
  access.summary = "cannot open /dev/hidraw3 for reading and writing (Permission denied)";
  access.details = {"No udev rule for the dongle is installed."};
  access.fix = "quillby udev-rule | sudo tee /etc/udev/rules.d/70-quillby.rules";
  auto tray = check("Tray", Verdict::warning, false);
  tray.summary = "no tray";
  // The verdict is padded to eight columns ("ok" and six spaces, "warning" and one), and details
  // and fix are indented by the same eight. The closing sentence is expected here because Access
  // is both needed and failed.
  EXPECT_EQ(DoctorReport::text({check("Dongle", Verdict::ok, true), access, tray}),
            "ok      Dongle: summary of Dongle\n"
            "FAILED  Access: cannot open /dev/hidraw3 for reading and writing (Permission "
            "denied)\n"
            "        No udev rule for the dongle is installed.\n"
            "        Fix: quillby udev-rule | sudo tee /etc/udev/rules.d/70-quillby.rules\n"
            "warning Tray: no tray\n"
            "Reading the battery needs what failed above.\n");
}

TEST(DoctorReportTest, JsonCarriesTheSameResultsEscaped) {
  auto dongle = check("dongle", Verdict::ok, true);
  dongle.title = "Dongle";
  dongle.summary = "/dev/hidraw3 (interface 3)";
  // A quote and a tab, both of which JSON requires to be escaped inside a string.
  dongle.details = {"Also /dev/hidraw2 \"keyboard\"", "tab\there"};
  auto tray = check("tray", Verdict::warning, false);
  // Only this check has a fix and only the other has details, so the output shows the empty forms
  // too: null for no fix, [] for no details.
  tray.fix = "Install it";
  EXPECT_EQ(DoctorReport::json({dongle, tray}),
            "{\"ready\":true,\"checks\":["
            "{\"name\":\"dongle\",\"title\":\"Dongle\",\"verdict\":\"ok\",\"summary\":\"/dev/"
            "hidraw3 (interface 3)\",\"details\":[\"Also /dev/hidraw2 \\\"keyboard\\\"\","
            "\"tab\\there\"],\"fix\":null,\"needed\":true},"
            "{\"name\":\"tray\",\"title\":\"tray\",\"verdict\":\"warning\",\"summary\":\"summary "
            "of tray\",\"details\":[],\"fix\":\"Install it\",\"needed\":false}]}");
}

}  // namespace
}  // namespace quillby
