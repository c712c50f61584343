/*
 * Shows the battery history in a top-level window: a row of radio buttons that look like push
 * buttons, above a chart drawn with GDI. show creates the window on first use; update keeps a copy
 * of the chart, checks the matching button and invalidates, and WM_PAINT then draws from that
 * copy. paint needs only a device context, a rectangle and a chart, and draws either the level
 * over time or the runtime bars. A click on a button only calls back to the owner, and new data
 * arrives through show or update. Closing hides the window, so it and its buttons are reused.
 */
#include "backends/windows/desktop/history_window_win32.h"

#include <algorithm>
#include <array>
#include <chrono>
#include <cmath>
#include <vector>

#include "backends/windows/desktop/owned_window.h"
#include "backends/windows/wide_text.h"

namespace quillby {
namespace {

using TimePoint = HistoryChart::TimePoint;

constexpr const wchar_t* windowClass = L"QuillbyHistoryWindow";
// The order here is the order of the buttons and of their command ids: 7 days is index 1 with id
// 201, and the runtime button follows the spans as index 3 with id 203.
constexpr std::array<int, 3> spanDays{1, 7, 30};
// The Runtime view's button, after the spans'.
constexpr std::size_t runtimeButton = spanDays.size();
constexpr int firstSpanId = 200;

constexpr COLORREF levelColour = RGB(0x1F, 0x6F, 0xC5);
constexpr COLORREF chargeColour = RGB(0x10, 0x89, 0x3E);
constexpr COLORREF lowColour = RGB(0xC4, 0x7A, 0x00);
constexpr COLORREF criticalColour = RGB(0xC4, 0x2B, 0x1C);
constexpr COLORREF gridColour = RGB(0xD0, 0xD0, 0xD0);

std::string spanText(int days, const Language& language) {
  // TRANSLATORS: a span of the battery history to show: the last 24 hours.
  if (days == 1) return language.plural("%d hour", "%d hours", 24);
  // TRANSLATORS: a span of the battery history to show: the last 7 or 30 days.
  return language.plural("%d day", "%d days", days);
}

// A negative height asks CreateFontW for the height of the characters instead of the whole cell: 9
// points at 96 dpi give -12. The caller owns the font and must delete it.
HFONT uiFont(UINT dpi, int points = 9) {
  return CreateFontW(-MulDiv(points, static_cast<int>(dpi), 72), 0, 0, 0, FW_NORMAL, FALSE, FALSE,
                     FALSE, DEFAULT_CHARSET, OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS,
                     CLEARTYPE_QUALITY, VARIABLE_PITCH | FF_SWISS, L"Segoe UI");
}

// A time as the user's Windows locale writes it: the time of day over a day, the date otherwise.
std::wstring timeLabel(TimePoint time, bool dateToo) {
  // FILETIME counts 100 ns from 1601.
  constexpr long long from1601To1970 = 116444736000000000LL;
  const long long since1970 =
      std::chrono::duration_cast<std::chrono::nanoseconds>(time.time_since_epoch()).count() / 100;
  const auto ticks = static_cast<unsigned long long>(since1970 + from1601To1970);
  FILETIME utc{static_cast<DWORD>(ticks & 0xFFFFFFFFU), static_cast<DWORD>(ticks >> 32U)};
  SYSTEMTIME universal{};
  SYSTEMTIME local{};
  // The conversion applies daylight saving as it stands at the given time, not as it stands now.
  // When either step fails the label is empty, and the axis simply shows nothing there.
  if (FileTimeToSystemTime(&utc, &universal) == FALSE ||
      SystemTimeToTzSpecificLocalTime(nullptr, &universal, &local) == FALSE) {
    return {};
  }
  // Zero-filled, so the text is terminated and empty if formatting writes nothing.
  std::array<wchar_t, 64> text{};
  const int size = static_cast<int>(text.size());
  if (dateToo) {
    GetDateFormatEx(LOCALE_NAME_USER_DEFAULT, DATE_SHORTDATE, &local, nullptr, text.data(), size,
                    nullptr);
  } else {
    GetTimeFormatEx(LOCALE_NAME_USER_DEFAULT, TIME_NOSECONDS, &local, nullptr, text.data(), size);
  }
  return text.data();
}

// Turns times and percentages into pixels inside box. Both methods clamp, so a value outside the
// span or the range lands on the edge and never outside the plot.
struct Plot {
  RECT box{};
  TimePoint from{};
  TimePoint to{};

  // The share of the span that has passed, scaled to the box's width: with a box from 48 to 704, a
  // time halfway through falls at 376. An empty or reversed span puts everything at the left edge
  // and avoids a division by zero.
  int x(TimePoint time) const {
    const double span = std::chrono::duration<double>(to - from).count();
    const double at = span <= 0 ? 0 : std::chrono::duration<double>(time - from).count() / span;
    return box.left +
           static_cast<int>(std::lround(std::clamp(at, 0.0, 1.0) * (box.right - box.left)));
  }
  // Pixels count downward, so the share is taken off the bottom: with a box from 44 to 412, 25
  // percent is 92 pixels up, at 320.
  int y(double percent) const {
    return box.bottom - static_cast<int>(std::lround(std::clamp(percent, 0.0, 100.0) / 100.0 *
                                                     (box.bottom - box.top)));
  }
};

void line(HDC dc, int x1, int y1, int x2, int y2) {
  MoveToEx(dc, x1, y1, nullptr);
  LineTo(dc, x2, y2);
}

// The colour and alignment stay set on dc afterwards, which matters to a later DrawTextW: see
// drawNotice.
void text(HDC dc, int x, int y, const std::wstring& words, UINT align, COLORREF colour) {
  SetTextColor(dc, colour);
  SetTextAlign(dc, align);
  TextOutW(dc, x, y, words.c_str(), static_cast<int>(words.size()));
}

void drawThreshold(HDC dc, const Plot& plot, int percent, const std::string& label, COLORREF colour,
                   UINT dpi) {
  HPEN pen = CreatePen(PS_SOLID, std::max(1, OwnedWindow::scaled(1, dpi)), colour);
  HGDIOBJ old = SelectObject(dc, pen);
  line(dc, plot.box.left, plot.y(percent), plot.box.right, plot.y(percent));
  // A pen cannot be deleted while it is selected into a dc, so the old one goes back first. The
  // other drawing functions keep the same order.
  SelectObject(dc, old);
  DeleteObject(pen);
  // At the left end: the estimate runs down to empty at the right.
  text(dc, plot.box.left + OwnedWindow::scaled(4, dpi),
       plot.y(percent) - OwnedWindow::scaled(2, dpi), widen(label), TA_LEFT | TA_BOTTOM, colour);
}

// Draws each stretch as a staircase: a reading holds its percentage until the next one, and the
// last holds until the stretch ends. Readings of 80 at 10:00 and 79 at 10:30 in a stretch ending
// at 11:00 give four points, with the drop upright at 10:30. Nothing joins one stretch to the
// next, so a gap in the record stays a gap.
void drawLevel(HDC dc, const Plot& plot, const HistoryChart& chart, UINT dpi) {
  HPEN pen = CreatePen(PS_SOLID, std::max(2, OwnedWindow::scaled(2, dpi)), levelColour);
  HGDIOBJ old = SelectObject(dc, pen);
  for (const auto& stretch : chart.stretches) {
    std::vector<POINT> steps;
    for (std::size_t i = 0; i < stretch.points.size(); ++i) {
      const auto& point = stretch.points[i];
      const TimePoint until =
          i + 1 < stretch.points.size() ? stretch.points[i + 1].time : stretch.end;
      steps.push_back({plot.x(point.time), plot.y(point.percent)});
      steps.push_back({plot.x(until), plot.y(point.percent)});
    }
    // Each reading adds two points, so this skips only a stretch that has no readings.
    if (steps.size() >= 2) Polyline(dc, steps.data(), static_cast<int>(steps.size()));
  }
  SelectObject(dc, old);
  DeleteObject(pen);

  HPEN green = CreatePen(PS_SOLID, std::max(2, OwnedWindow::scaled(2, dpi)), chargeColour);
  old = SelectObject(dc, green);
  // A charge is drawn at a single time, as an upright line from its lower to its upper figure, on
  // top of the level line.
  for (const auto& charge : chart.charges) {
    line(dc, plot.x(charge.time), plot.y(charge.fromPercent), plot.x(charge.time),
         plot.y(charge.toPercent));
  }
  SelectObject(dc, old);
  DeleteObject(green);
}

void drawEstimateAndNow(HDC dc, const Plot& plot, const HistoryChart& chart,
                        const Language& language, UINT dpi) {
  if (chart.now && chart.emptyAt) {
    LOGBRUSH brush{BS_SOLID, levelColour, 0};
    // A plain CreatePen pen is dashed only at width 1; a geometric pen keeps its dashes when a
    // high dpi makes it wider.
    HPEN dashed = ExtCreatePen(PS_GEOMETRIC | PS_DASH | PS_ENDCAP_FLAT,
                               static_cast<DWORD>(std::max(1, OwnedWindow::scaled(1.5, dpi))),
                               &brush, 0, nullptr);
    HGDIOBJ old = SelectObject(dc, dashed);
    line(dc, plot.x(chart.now->time), plot.y(chart.now->percent), plot.x(*chart.emptyAt),
         plot.y(0));
    SelectObject(dc, old);
    DeleteObject(dashed);
  }
  // Now: where the readings end and the estimate begins.
  HPEN dotted = CreatePen(PS_DOT, 1, GetSysColor(COLOR_GRAYTEXT));
  HGDIOBJ old = SelectObject(dc, dotted);
  // Placed by chart.end and not by chart.now, so the line is there even without a current reading.
  // With no estimate beyond it, it coincides with the plot's right edge.
  line(dc, plot.x(chart.end), plot.box.top, plot.x(chart.end), plot.box.bottom);
  SelectObject(dc, old);
  DeleteObject(dotted);
  const std::wstring now = widen(language.text("Now"));
  text(dc, plot.x(chart.end), plot.box.top - OwnedWindow::scaled(2, dpi), now,
       TA_CENTER | TA_BOTTOM, GetSysColor(COLOR_GRAYTEXT));
}

void drawAxes(HDC dc, const Plot& plot, const HistoryChart& chart, const Language& language,
              UINT dpi) {
  HPEN grid = CreatePen(PS_SOLID, 1, gridColour);
  HGDIOBJ old = SelectObject(dc, grid);
  // Lines at 0, 25, 50, 75 and 100 percent. Each label is raised by about half a line of text so
  // that it sits level with its line.
  for (int percent = 0; percent <= 100; percent += 25) {
    line(dc, plot.box.left, plot.y(percent), plot.box.right, plot.y(percent));
    text(dc, plot.box.left - OwnedWindow::scaled(6, dpi),
         plot.y(percent) - OwnedWindow::scaled(7, dpi), widen(language.percent(percent)),
         TA_RIGHT | TA_TOP, GetSysColor(COLOR_WINDOWTEXT));
  }
  SelectObject(dc, old);
  DeleteObject(grid);
  // Five labels across the span, each under its place.
  constexpr int labels = 5;
  for (int i = 0; i < labels; ++i) {
    // The labels run from chart.start to chart.end, so the part of the plot that holds only the
    // estimate has none. Over 24 hours they stand 6 hours apart. Multiplying before dividing puts
    // the last one exactly on chart.end.
    const auto at = chart.start + (chart.end - chart.start) * i / (labels - 1);
    text(dc, plot.x(at), plot.box.bottom + OwnedWindow::scaled(4, dpi),
         timeLabel(at, chart.days > 1), TA_CENTER | TA_TOP, GetSysColor(COLOR_WINDOWTEXT));
  }
}

// Too little recorded yet to show a chart: what the window says instead, and how it fills.
bool isYoung(const HistoryChart& chart) {
  // paint asks this too before it calls drawLevel, so the "No history yet" text never lies across
  // a level line.
  return !chart.firstReading ||
         chart.end - *chart.firstReading < HistoryWindowWin32::youngestHistory;
}

void drawNotice(HDC dc, const Plot& plot, const HistoryChart& chart, const Language& language) {
  std::wstring notice;
  if (isYoung(chart)) {
    // TRANSLATORS: in the history window before anything is recorded, with the next text below.
    notice = widen(language.text("No history yet")) + L"\n" +
             // TRANSLATORS: below "No history yet" in the history window.
             widen(language.text("Quillby records the battery while it runs and the headset "
                                 "is on: the chart fills in as you use it."));
  } else if (chart.stretches.empty()) {
    notice = widen(language.text("No readings in this span"));
  } else {
    return;
  }
  RECT middle = plot.box;
  // An eighth of the width comes off each side: a box 656 wide leaves 492 for the text.
  InflateRect(&middle, -(middle.right - middle.left) / 8, 0);
  SetTextColor(dc, GetSysColor(COLOR_GRAYTEXT));
  // DrawTextW expects the default alignment, while the axis labels before this have left another
  // one on dc.
  SetTextAlign(dc, TA_LEFT | TA_TOP);
  // DT_CALCRECT writes its result into the rectangle and may narrow it, so it gets a copy; middle
  // keeps the full width that DT_CENTER needs.
  RECT measured = middle;
  DrawTextW(dc, notice.c_str(), static_cast<int>(notice.size()), &measured,
            DT_CENTER | DT_WORDBREAK | DT_NOPREFIX | DT_CALCRECT);
  const int height = measured.bottom - measured.top;
  // DrawTextW centres vertically only for a single line, so the wrapped text is placed by its
  // measured height: 60 pixels in a box from 44 to 412 start at 198.
  middle.top = (plot.box.top + plot.box.bottom - height) / 2;
  middle.bottom = middle.top + height;
  DrawTextW(dc, notice.c_str(), static_cast<int>(notice.size()), &middle,
            DT_CENTER | DT_WORDBREAK | DT_NOPREFIX);
}

// What the lines mean, across the top of the chart: the level, charging, the estimate.
void drawLegend(HDC dc, const Plot& plot, const Language& language, UINT dpi) {
  struct Entry {
    std::wstring label;
    COLORREF colour;
    bool dashed;
  };
  const std::array<Entry, 3> entries{{{widen(language.text("Battery level")), levelColour, false},
                                      {widen(language.text("Charging")), chargeColour, false},
                                      {widen(language.text("Estimate")), levelColour, true}}};
  int x = plot.box.left;
  // One height serves both the sample line and the label's baseline, so the sample runs level with
  // the foot of the letters.
  const int y = plot.box.top - OwnedWindow::scaled(14, dpi);
  const int sample = OwnedWindow::scaled(18, dpi);
  for (const auto& entry : entries) {
    LOGBRUSH brush{BS_SOLID, entry.colour, 0};
    HPEN pen = ExtCreatePen(PS_GEOMETRIC | (entry.dashed ? PS_DASH : PS_SOLID) | PS_ENDCAP_FLAT,
                            static_cast<DWORD>(std::max(2, OwnedWindow::scaled(2, dpi))), &brush, 0,
                            nullptr);
    HGDIOBJ old = SelectObject(dc, pen);
    line(dc, x, y, x + sample, y);
    SelectObject(dc, old);
    DeleteObject(pen);
    x += sample + OwnedWindow::scaled(4, dpi);
    text(dc, x, y, entry.label, TA_LEFT | TA_BASELINE, GetSysColor(COLOR_WINDOWTEXT));
    SIZE extent{};
    // Measured with the font now selected in dc, so that translated labels of any length do not
    // run into the next entry. At 96 dpi a label 70 wide moves the next entry on by 18 + 4 + 70 +
    // 16 = 108 pixels.
    GetTextExtentPoint32W(dc, entry.label.c_str(), static_cast<int>(entry.label.size()), &extent);
    x += extent.cx + OwnedWindow::scaled(16, dpi);
  }
}

// A month's short name as the user's Windows locale writes it.
std::wstring monthName(int year, unsigned month) {
  SYSTEMTIME day{};
  day.wYear = static_cast<WORD>(year);
  day.wMonth = static_cast<WORD>(month);
  // GetDateFormatEx rejects a date whose day is 0; which day it is does not show in the result.
  day.wDay = 1;
  std::array<wchar_t, 32> text{};
  GetDateFormatEx(LOCALE_NAME_USER_DEFAULT, 0, &day, L"MMM", text.data(),
                  static_cast<int>(text.size()), nullptr);
  return text.data();
}

// Where the runtime chart's bars stand, and how high.
struct RuntimeLayout {
  RECT plot{};
  // The top of the axis in whole hours. It is never below 1, so y can divide by it.
  double hours = 1;
  UINT dpi = USER_DEFAULT_SCREEN_DPI;

  // Unlike Plot::y this does not clamp: it relies on runtimeLayout choosing hours to fit the
  // longest month. With 10 hours over 300 pixels, 450 minutes stand 225 pixels above the bottom.
  int y(double minutes) const {
    return plot.bottom -
           static_cast<int>(std::lround(minutes / (hours * 60) * (plot.bottom - plot.top)));
  }
  int px(double logical) const { return OwnedWindow::scaled(logical, dpi); }
};

RuntimeLayout runtimeLayout(const RECT& rect, const HistoryChart& chart, UINT dpi) {
  // dpi has to be set before the margins, because px scales by it.
  RuntimeLayout layout{.dpi = dpi};
  layout.plot = {rect.left + layout.px(48), rect.top + layout.px(56), rect.right - layout.px(16),
                 rect.bottom - layout.px(40)};
  double most = 60;
  for (const auto& month : chart.runtime) {
    if (month.minutes) most = std::max(most, *month.minutes + month.plusMinusMinutes.value_or(0));
  }
  layout.hours = std::ceil(most / 60);
  return layout;
}

void drawRuntimeGrid(HDC dc, const RuntimeLayout& layout, const Language& language) {
  // The step widens with the axis, so there are at most seven lines up to 24 hours. An axis of 9
  // hours has lines at 0, 2, 4, 6 and 8, and none at its very top.
  const int step = layout.hours <= 6 ? 1 : layout.hours <= 12 ? 2 : layout.hours <= 24 ? 4 : 12;
  HPEN grid = CreatePen(PS_SOLID, 1, gridColour);
  HGDIOBJ old = SelectObject(dc, grid);
  for (int hour = 0; hour <= static_cast<int>(layout.hours); hour += step) {
    const int y = layout.y(hour * 60.0);
    line(dc, layout.plot.left, y, layout.plot.right, y);
    // TRANSLATORS: the hours on the axis of the runtime chart: "8 h".
    text(dc, layout.plot.left - layout.px(6), y - layout.px(7),
         widen(language.text("%d h", {std::to_string(hour)})), TA_RIGHT | TA_TOP,
         GetSysColor(COLOR_WINDOWTEXT));
  }
  SelectObject(dc, old);
  DeleteObject(grid);
}

// Gives each month an equal column with its bar in the middle. chart.runtime must not be empty,
// since the width is divided by its size; drawRuntime sees to that.
void drawRuntimeBars(HDC dc, const RuntimeLayout& layout, const HistoryChart& chart,
                     const Language& language) {
  const int column =
      (layout.plot.right - layout.plot.left) / static_cast<int>(chart.runtime.size());
  for (std::size_t i = 0; i < chart.runtime.size(); ++i) {
    const auto& month = chart.runtime[i];
    const int middle = layout.plot.left + column * static_cast<int>(i) + column / 2;
    text(dc, middle, layout.plot.bottom + layout.px(4), monthName(month.year, month.month),
         TA_CENTER | TA_TOP, GetSysColor(COLOR_WINDOWTEXT));
    // A month without a figure keeps its column and its name, so the months stay evenly spaced.
    if (!month.minutes) continue;
    // The bar is limited by its column as well as by a fixed width. At 96 dpi, 6 months on 656
    // pixels have columns of 109 and bars 44 wide; 12 months have columns of 54 and bars 32 wide.
    const int half = std::min(layout.px(22), column * 3 / 10);
    const RECT bar{middle - half, layout.y(*month.minutes), middle + half, layout.plot.bottom};
    HBRUSH fill = CreateSolidBrush(month.firstTrusted ? chargeColour : levelColour);
    FillRect(dc, &bar, fill);
    DeleteObject(fill);
    if (month.percentOfFirst) {
      text(dc, middle, bar.top - layout.px(4), widen(language.percent(*month.percentOfFirst)),
           TA_CENTER | TA_BOTTOM, month.drop ? criticalColour : GetSysColor(COLOR_WINDOWTEXT));
    }
  }
}

// The first trusted month's height across the plot, named at its right end.
void drawFirstMonth(HDC dc, const RuntimeLayout& layout, const HistoryChart& chart,
                    const Language& language) {
  const auto first = std::find_if(chart.runtime.begin(), chart.runtime.end(),
                                  [](const auto& month) { return month.firstTrusted; });
  if (first == chart.runtime.end() || !first->minutes) return;
  LOGBRUSH brush{BS_SOLID, chargeColour, 0};
  HPEN dashed = ExtCreatePen(PS_GEOMETRIC | PS_DASH | PS_ENDCAP_FLAT,
                             static_cast<DWORD>(std::max(1, layout.px(1.5))), &brush, 0, nullptr);
  HGDIOBJ old = SelectObject(dc, dashed);
  // The same calculation as for the top of that month's bar, so the line meets the bar exactly.
  const int y = layout.y(*first->minutes);
  line(dc, layout.plot.left, y, layout.plot.right, y);
  SelectObject(dc, old);
  DeleteObject(dashed);
  // TRANSLATORS: marks the line at the height of the headset's first month measured, which the
  // later months' percentages compare with.
  text(dc, layout.plot.right - layout.px(4), y - layout.px(2), widen(language.text("First month")),
       TA_RIGHT | TA_BOTTOM, chargeColour);
}

// The runtime of a full charge a month: what the latest says above, then a bar each, the first
// trusted month's in green with its height across the plot, each later one's share of it above it
// (red where it is shorter).
void drawRuntime(HDC dc, const RECT& rect, const HistoryChart& chart, const Language& language,
                 UINT dpi) {
  const RuntimeLayout layout = runtimeLayout(rect, chart, dpi);
  RECT summary{rect.left + layout.px(16), rect.top + layout.px(8), rect.right - layout.px(16),
               rect.top + layout.px(32)};
  const std::wstring said = widen(chart.runtimeSummary);
  SetTextColor(dc, GetSysColor(COLOR_WINDOWTEXT));
  // Drawn before any call to text() has changed the alignment on dc; after the grid it would need
  // SetTextAlign first.
  DrawTextW(dc, said.c_str(), static_cast<int>(said.size()), &summary,
            DT_LEFT | DT_SINGLELINE | DT_NOPREFIX | DT_END_ELLIPSIS);
  drawRuntimeGrid(dc, layout, language);
  // With no months the summary and the empty grid are all there is; drawRuntimeBars would divide
  // by zero.
  if (chart.runtime.empty()) return;
  drawRuntimeBars(dc, layout, chart, language);
  drawFirstMonth(dc, layout, chart, language);
}

}  // namespace

// The window goes first and takes its child buttons with it, so no control still refers to font_
// when it is deleted. DestroyWindow works only on the thread that created the window.
HistoryWindowWin32::~HistoryWindowWin32() {
  if (window_ != nullptr) DestroyWindow(window_);
  if (font_ != nullptr) DeleteObject(font_);
}

// Uses no member window, so it can draw into any dc. The font is made for this one call and
// selected before anything is drawn, since the legend also measures with it; both ways out put the
// old font back and delete this one.
void HistoryWindowWin32::paint(HDC dc, const RECT& rect, const HistoryChart& chart,
                               const Language& language, UINT dpi) {
  FillRect(dc, &rect, GetSysColorBrush(COLOR_WINDOW));
  HFONT font = uiFont(dpi);
  HGDIOBJ oldFont = SelectObject(dc, font);
  SetBkMode(dc, TRANSPARENT);
  if (chart.runtimeView) {
    drawRuntime(dc, rect, chart, language, dpi);
    SelectObject(dc, oldFont);
    DeleteObject(font);
    return;
  }
  // The estimate may run past now: the plot reaches to where it ends, within another span.
  TimePoint to = chart.end;
  if (chart.emptyAt) {
    // Over a span of 24 hours, an estimate that ends 10 hours from now makes the plot 34 hours
    // wide, and one that ends 60 hours from now is held to 48. An emptyAt already past leaves the
    // plot ending at chart.end.
    to = std::min(std::max(to, *chart.emptyAt), chart.end + (chart.end - chart.start));
  }
  const Plot plot{
      {rect.left + OwnedWindow::scaled(48, dpi), rect.top + OwnedWindow::scaled(44, dpi),
       rect.right - OwnedWindow::scaled(16, dpi), rect.bottom - OwnedWindow::scaled(28, dpi)},
      chart.start,
      to};
  // What is drawn later covers what came before: the grid lies lowest, then the thresholds, then
  // the level and the estimate.
  drawAxes(dc, plot, chart, language, dpi);
  drawThreshold(dc, plot, chart.lowPercent,
                language.text("Low %s", {language.percent(chart.lowPercent)}), lowColour, dpi);
  if (chart.criticalPercent) {
    drawThreshold(dc, plot, *chart.criticalPercent,
                  language.text("Critical %s", {language.percent(*chart.criticalPercent)}),
                  criticalColour, dpi);
  }
  drawLegend(dc, plot, language, dpi);
  drawNotice(dc, plot, chart, language);
  if (!isYoung(chart)) drawLevel(dc, plot, chart, dpi);
  drawEstimateAndNow(dc, plot, chart, language, dpi);
  SelectObject(dc, oldFont);
  DeleteObject(font);
}

// Builds the window, its font and its buttons, hidden and without taking the focus. On failure
// window_ stays null, which the other methods check for.
void HistoryWindowWin32::create() {
  const std::wstring caption = widen(language_.text(title));
  window_ = OwnedWindow::create(windowClass, OwnedWindow::procedure<HistoryWindowWin32>,
                                caption.c_str(), WS_OVERLAPPEDWINDOW, this);
  HINSTANCE instance = GetModuleHandleW(nullptr);
  if (window_ == nullptr) return;
  const UINT dpi = GetDpiForWindow(window_);
  font_ = uiFont(dpi);
  for (std::size_t i = 0; i <= runtimeButton; ++i) {
    const std::wstring label =
        widen(i == runtimeButton ? language_.text("Runtime") : spanText(spanDays[i], language_));
    // WS_GROUP on the first button alone makes them one group, in which checking one automatically
    // clears the rest. They are created without a size and placed by layout.
    buttons_[i] =
        CreateWindowExW(0, L"BUTTON", label.c_str(),
                        WS_CHILD | WS_VISIBLE | WS_TABSTOP | BS_AUTORADIOBUTTON | BS_PUSHLIKE |
                            (i == 0 ? WS_GROUP : 0),
                        0, 0, 0, 0, window_,
                        reinterpret_cast<HMENU>(static_cast<INT_PTR>(firstSpanId + i)),  // NOLINT
                        instance, nullptr);
    // The buttons use the font without owning it, so font_ has to live as long as they do.
    SendMessageW(buttons_[i], WM_SETFONT, reinterpret_cast<WPARAM>(font_), TRUE);  // NOLINT
  }
  RECT area{0, 0, OwnedWindow::scaled(720, dpi), OwnedWindow::scaled(440, dpi)};
  // 720 by 440 is meant for the inside of the window; this adds the caption and borders for the
  // window's dpi.
  AdjustWindowRectExForDpi(&area, WS_OVERLAPPEDWINDOW, FALSE, 0, dpi);
  SetWindowPos(window_, nullptr, 0, 0, area.right - area.left, area.bottom - area.top,
               SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
  // SetWindowPos brings a WM_SIZE only if the size really changes; this call places the buttons in
  // either case.
  layout();
}

void HistoryWindowWin32::layout() {
  if (window_ == nullptr) return;
  const UINT dpi = GetDpiForWindow(window_);
  for (std::size_t i = 0; i <= runtimeButton; ++i) {
    // Each button is 90 wide and starts 96 after the one before, which leaves a gap of 6: the
    // fourth runs from 300 to 390. They end at 36 from the top, within the 44 that paintWindow
    // keeps clear of the chart.
    MoveWindow(buttons_[i], OwnedWindow::scaled(12 + 96 * static_cast<double>(i), dpi),
               OwnedWindow::scaled(10, dpi), OwnedWindow::scaled(90, dpi),
               OwnedWindow::scaled(26, dpi), TRUE);
  }
  // The chart scales with the window, so a new size needs all of it redrawn, not just the strip
  // uncovered.
  InvalidateRect(window_, nullptr, TRUE);
}

void HistoryWindowWin32::show(const HistoryChart& chart) {
  if (window_ == nullptr) create();
  // Creation may have failed; then there is nothing to show, and the next call tries again.
  if (window_ == nullptr) return;
  // Comes before ShowWindow so that the first painting already has this chart and the right button
  // checked.
  update(chart);
  ShowWindow(window_, SW_SHOWNORMAL);
  SetForegroundWindow(window_);
  InvalidateRect(window_, nullptr, TRUE);
}

void HistoryWindowWin32::update(const HistoryChart& chart) {
  chart_ = chart;
  if (window_ == nullptr) return;
  for (std::size_t i = 0; i <= runtimeButton; ++i) {
    // At most one button matches: the runtime view checks the last one whatever chart.days says,
    // and a number of days not in spanDays checks none.
    const bool chosen =
        i == runtimeButton ? chart.runtimeView : !chart.runtimeView && spanDays[i] == chart.days;
    // BM_SETCHECK sends no BN_CLICKED, so setting the buttons here does not call back to the
    // owner.
    SendMessageW(buttons_[i], BM_SETCHECK, chosen ? BST_CHECKED : BST_UNCHECKED, 0);
  }
  InvalidateRect(window_, nullptr, TRUE);
}

bool HistoryWindowWin32::isVisible() const {
  return window_ != nullptr && IsWindowVisible(window_) != FALSE;
}

// WM_COMMAND carries the control's id in the low word and the notification in the high word. Id
// 201 becomes index 1 and reports 7 days, 203 becomes index 3 and reports the runtime view; ids
// outside the buttons' range are ignored.
void HistoryWindowWin32::chosen(WPARAM command) {
  const int id = LOWORD(command) - firstSpanId;
  if (HIWORD(command) != BN_CLICKED || id < 0) return;
  if (id == static_cast<int>(runtimeButton)) {
    onRuntimeChosen();
  } else if (id < static_cast<int>(spanDays.size())) {
    onDaysChosen(spanDays[static_cast<std::size_t>(id)]);
  }
}

void HistoryWindowWin32::paintWindow() {
  PAINTSTRUCT paintStruct{};
  // BeginPaint marks the window as drawn; without it and its EndPaint, Windows would keep sending
  // WM_PAINT.
  HDC dc = BeginPaint(window_, &paintStruct);
  RECT client{};
  GetClientRect(window_, &client);
  const UINT dpi = GetDpiForWindow(window_);
  // Keeps the strip with the buttons out of the rectangle that paint fills.
  client.top += OwnedWindow::scaled(44, dpi);
  paint(dc, client, chart_, language_, dpi);
  EndPaint(window_, &paintStruct);
}

// Remakes the font for the buttons only: paint creates its own for the dpi it is given. The
// suggested place is taken last, when the buttons already have the new font.
void HistoryWindowWin32::dpiChanged(UINT dpi, LPARAM suggested) {
  if (font_ != nullptr) DeleteObject(font_);
  font_ = uiFont(dpi);
  for (HWND button : buttons_) {
    SendMessageW(button, WM_SETFONT, reinterpret_cast<WPARAM>(font_), TRUE);  // NOLINT
  }
  OwnedWindow::takeSuggestedPlace(window_, suggested);
}

LRESULT HistoryWindowWin32::onMessage(UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_CLOSE:
      // The default handling would destroy the window and leave window_ pointing at nothing;
      // hidden, it can be shown again with its buttons.
      ShowWindow(window_, SW_HIDE);
      return 0;
    case WM_SIZE:
      layout();
      return 0;
    case WM_COMMAND:
      chosen(wParam);
      return 0;
    case WM_PAINT:
      paintWindow();
      return 0;
    case WM_DPICHANGED:
      // Both words of wParam hold the same dpi, and lParam points to the rectangle Windows
      // suggests for the window.
      dpiChanged(HIWORD(wParam), lParam);
      return 0;
    default:
      return DefWindowProcW(window_, message, wParam, lParam);
  }
}

}  // namespace quillby
