#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "app/health_report.h"
#include "backends/sim/sim_status_bar.h"
#include "ports/history_store.h"
#include "ports/history_window.h"
#include "status/status_presenter.h"

namespace quillby::Transcript {

// "[+12.050] " for 12.05 seconds since the start.
std::string timePrefix(double seconds);

// The request an output report carries, as "battery" or "openLink 11 22 33 44 55 66".
std::string describeRequest(std::span<const std::uint8_t> report);

// What the history window draws: its span, thresholds and estimate on one line, then a line for
// each stretch of readings and each charge, each ending in a line break.
// The entries the history holds, one line each: "history: 12:00:01 reading 11:22:33:44:55:66 7".
std::string describeHistory(const std::vector<HistoryEntry>& entries);

std::string describeChart(const HistoryChart& chart);

// The history window's runtime view: its summary on one line, then a line a month: "  2026-02
// 480 min ± 10, 98%, shorter", or "  2026-03 not trusted".
std::string describeRuntime(const HistoryChart& chart);

// The runtime of a full charge a month, a line each: "health: 2026-01 11:22:33:44:55:66 sessions
// 28 steps 168: A full charge lasts about 8 h (± 10 min)", in the language.
std::string describeHealth(std::span<const HealthReport::Headset> headsets,
                           const Language& language);

// The menu's rows as they stand, a line each: "menu: Refresh now (r)", a submenu's rows indented
// under the row that opens it, "[on]" or "[mixed]" after a checked row, "(inactive)" after one
// that cannot be chosen, "---" for a separator. Hidden rows are left out.
std::string describeMenu(const std::vector<SimStatusBar::Row>& rows, int depth = 0);

// The eight lines of "show", each ending in a line break.
std::string describeDisplay(const StatusDisplay& display, MenuItemState login);

}  // namespace quillby::Transcript
