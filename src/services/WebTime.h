#pragma once
// Date-times of the daily rewards: read from the web time service's "dateTime" and stored
// under "LastClaimDate" in one fixed form, ISO 8601 in UTC ("2026-12-24T14:31:36.250Z"),
// so a change of the device's language or region never makes a stored claim unreadable.
#include <chrono>
#include <optional>
#include <string>
#include <string_view>

namespace brim {

using WebTime = std::chrono::sys_time<std::chrono::milliseconds>;
// The "empty time": no web time could be had.
inline constexpr WebTime kNoWebTime = WebTime::min();

namespace webtime {
// Reads "YYYY-MM-DDTHH:MM:SS" with optional fraction and optional "Z" or "+hh:mm" / "-hh:mm"
// (a date-time without zone is UTC, as the service sends it). Nothing for anything else.
std::optional<WebTime> Parse(std::string_view text);
std::string Format(WebTime t);
}  // namespace webtime

}  // namespace brim
