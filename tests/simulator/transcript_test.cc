/*
 * Checks the wording of the transcript: request names, time prefixes and the block that describes
 * the display.
 */
#include "simulator/transcript.h"

#include <gtest/gtest.h>

#include "monitor/request.h"
#include "support/hex.h"

namespace quillby {
namespace {

TEST(Transcript, NamesEveryRequestFromItsReport) {
  const auto address = testing::hex("11 22 33 44 55 66");
  const std::vector<std::pair<Request, std::string>> cases = {
      {Request::battery(), "battery"},
      {Request::connectionStatus(), "connectionStatus"},
      {Request::linkStatus(), "linkStatus"},
      {Request::openLink(address), "openLink 11 22 33 44 55 66"},
      {Request::closeLink(address), "closeLink 11 22 33 44 55 66"},
  };
  for (const auto& [request, name] : cases) {
    // Only the report's bytes are passed on, so the name, and the address for the link requests,
    // must be read back out of them.
    EXPECT_EQ(Transcript::describeRequest(request.report()), name);
  }
  // A well-formed request without a name of its own falls back to its two numbers; bytes that form
  // no request still give a text.
  EXPECT_EQ(Transcript::describeRequest(Proto::request(7, 8)), "request 7/8");
  EXPECT_EQ(Transcript::describeRequest(Bytes(512, 0)), "unreadable report");
}

TEST(Transcript, PrintsTimeAndDisplay) {
  // Seconds are padded to three decimals, so 12.05 prints as 12.050.
  EXPECT_EQ(Transcript::timePrefix(12.05), "[+12.050] ");
  EXPECT_EQ(Transcript::timePrefix(0), "[+0.000] ");
  // The absent notice must print as "(hidden)", so the line stays in place. The quotes around the
  // title make its leading blank visible.
  const StatusDisplay display{80,
                              " 80%",
                              false,
                              "Headset battery: 80%",
                              "Raw reading: 00 07",
                              "Updated: 12:00:01",
                              std::nullopt,
                              "Time left: about 5 h"};
  EXPECT_EQ(Transcript::describeDisplay(display, MenuItemState::mixed),
            "menubar: \" 80%\"\n"
            "low: no\n"
            "battery: Headset battery: 80%\n"
            "time left: Time left: about 5 h\n"
            "raw: Raw reading: 00 07\n"
            "updated: Updated: 12:00:01\n"
            "notice: (hidden)\n"
            "login: mixed\n");
}

}  // namespace
}  // namespace quillby
