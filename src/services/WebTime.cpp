/*
 * Converts between date-time text and UTC time points of millisecond precision. Parse checks the
 * fixed 19-character part first, then an optional fraction, then an optional zone, and gives up at
 * the first part that does not fit. Format writes three fraction digits and a Z, a form Parse
 * accepts.
 */
#include "services/WebTime.h"

#include <fmt/format.h>

namespace brim::webtime {

namespace {

// Needs exactly n digits within s; on failure `out` is left unset.
bool Digits(std::string_view s, size_t at, size_t n, int& out) {
  if (at + n > s.size()) return false;
  int v = 0;
  for (size_t i = at; i < at + n; ++i) {
    if (s[i] < '0' || s[i] > '9') return false;
    v = v * 10 + (s[i] - '0');
  }
  out = v;
  return true;
}

}  // namespace

std::optional<WebTime> Parse(std::string_view s) {
  using namespace std::chrono;
  int Y, M, D, h, m, sec;
  if (!Digits(s, 0, 4, Y) || s.size() < 19 || s[4] != '-' || !Digits(s, 5, 2, M) || s[7] != '-' ||
      !Digits(s, 8, 2, D) || (s[10] != 'T' && s[10] != ' ') || !Digits(s, 11, 2, h) || s[13] != ':' ||
      !Digits(s, 14, 2, m) || s[16] != ':' || !Digits(s, 17, 2, sec))
    return std::nullopt;
  year_month_day ymd{year{Y}, month{static_cast<unsigned>(M)}, day{static_cast<unsigned>(D)}};
  if (!ymd.ok() || h > 23 || m > 59 || sec > 59) return std::nullopt;
  size_t i = 19;
  long long ms = 0;
  if (i < s.size() && s[i] == '.') {
    ++i;
    size_t start = i;
    // Worth of the next digit in milliseconds: ".25" gives 2*100 + 5*10 = 250. After three digits
    // it is 0, so finer digits are read but dropped.
    long long scale = 100;
    while (i < s.size() && s[i] >= '0' && s[i] <= '9') {
      ms += (s[i] - '0') * scale;
      scale /= 10;
      ++i;
    }
    if (i == start) return std::nullopt;
  }
  minutes offset{0};
  if (i < s.size()) {
    if (s[i] == 'Z' && i + 1 == s.size()) {
      ++i;
    } else if ((s[i] == '+' || s[i] == '-') && s.size() == i + 6 && s[i + 3] == ':') {
      int oh, om;
      if (!Digits(s, i + 1, 2, oh) || !Digits(s, i + 4, 2, om) || oh > 23 || om > 59) return std::nullopt;
      offset = hours{oh} + minutes{om};
      if (s[i] == '-') offset = -offset;
      i = s.size();
    } else {
      return std::nullopt;
    }
  }
  WebTime t = time_point_cast<milliseconds>(sys_days{ymd}) + hours{h} + minutes{m} + seconds{sec} + milliseconds{ms};
  // The text holds local time, so the offset is subtracted: 14:31+02:00 becomes 12:31 UTC.
  return t - offset;
}

std::string Format(WebTime t) {
  using namespace std::chrono;
  // floor rounds towards the past, so the time of day stays non-negative before 1970 too.
  auto day = floor<days>(t);
  year_month_day ymd{day};
  hh_mm_ss<milliseconds> tod{t - day};
  return fmt::format("{:04}-{:02}-{:02}T{:02}:{:02}:{:02}.{:03}Z", static_cast<int>(ymd.year()),
                     static_cast<unsigned>(ymd.month()), static_cast<unsigned>(ymd.day()), tod.hours().count(),
                     tod.minutes().count(), tod.seconds().count(), tod.subseconds().count());
}

}  // namespace brim::webtime
