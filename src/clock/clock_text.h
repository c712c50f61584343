#pragma once

#include <chrono>
#include <string>

// Wall-clock times as the product writes them.
namespace quillby::ClockText {

// "HH:MM:SS" in UTC.
std::string utcTimeOfDay(std::chrono::system_clock::time_point when);
// The time of day with seconds as the process's locale writes it (%X): "HH:MM:SS" in the C
// locale, the user's own once a desktop application has adopted it.
std::string localTimeOfDay(std::chrono::system_clock::time_point when);
// The date and time of day in the local time zone, to the second: "2026-01-01 13:00:00".
std::string localDateTime(std::chrono::system_clock::time_point when);
// ISO 8601 in UTC, to the second: "2026-01-01T12:00:00Z".
std::string isoUtc(std::chrono::system_clock::time_point when);
// ISO 8601's basic form in UTC, for a file's name: "20260101T120000Z".
std::string compactUtc(std::chrono::system_clock::time_point when);
// The time in UTC as strftime writes `format`; empty when it does not fit 63 characters.
std::string utcText(std::chrono::system_clock::time_point when, const char* format);
// How far the process's time zone is ahead of UTC at that moment (summer time included).
std::chrono::seconds localUtcOffset(std::chrono::system_clock::time_point when);
// Always 0: for a clock that keeps UTC, as a simulation does.
std::chrono::seconds noUtcOffset(std::chrono::system_clock::time_point when);

}  // namespace quillby::ClockText
