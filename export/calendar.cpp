#include "export/calendar.h"

#include <cmath>
#include <cstdio>

namespace corvex {

namespace {

struct calendar_entry {
  const char* name;
  calendar_kind kind;
};

// The CF names, each calendar's own name first.
constexpr calendar_entry calendar_names[] = {
    {"standard", CALENDAR_STANDARD}, {"proleptic_gregorian", CALENDAR_PROLEPTIC_GREGORIAN},
    {"noleap", CALENDAR_NOLEAP},     {"all_leap", CALENDAR_ALL_LEAP},
    {"360_day", CALENDAR_360_DAY},   {"gregorian", CALENDAR_STANDARD},
    {"365_day", CALENDAR_NOLEAP},    {"366_day", CALENDAR_ALL_LEAP},
};

constexpr int first_year = 1;
constexpr int last_year = 9999;
constexpr int seconds_per_day = 86400;

// Days before each month in a year of 365 days.
constexpr int days_before_month[] = {0, 31, 59, 90, 120, 151, 181, 212, 243, 273, 304, 334};
constexpr int month_days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};

// The last day of the Julian part of the standard calendar, and the first of
// its Gregorian part.
constexpr calendar_date last_julian_day = {1582, 10, 4};
constexpr calendar_date first_gregorian_day = {1582, 10, 15};

bool before(calendar_date a, calendar_date b) {
  if (a.year != b.year) return a.year < b.year;
  if (a.month != b.month) return a.month < b.month;
  return a.day < b.day;
}

bool gregorian_leap(int year) {
  return year % 4 == 0 && (year % 100 != 0 || year % 400 == 0);
}

bool julian_leap(int year) {
  return year % 4 == 0;
}

bool leap_year(calendar_kind kind, int year) {
  switch (kind) {
    case CALENDAR_STANDARD:
      return year < first_gregorian_day.year ? julian_leap(year) : gregorian_leap(year);
    case CALENDAR_PROLEPTIC_GREGORIAN:
      return gregorian_leap(year);
    case CALENDAR_ALL_LEAP:
      return true;
    case CALENDAR_NOLEAP:
    case CALENDAR_360_DAY:
      break;
  }
  return false;
}

// Days from 0001-01-01 to the first day of `year`, by the rule of each kind
// of leap year.
std::int64_t gregorian_days_before_year(std::int64_t year) {
  const std::int64_t y = year - 1;
  return 365 * y + y / 4 - y / 100 + y / 400;
}

std::int64_t julian_days_before_year(std::int64_t year) {
  const std::int64_t y = year - 1;
  return 365 * y + y / 4;
}

// The day of the year from 0, with February's 29th where the year has it.
int day_of_year(calendar_date date, bool leap) {
  return days_before_month[date.month - 1] + (leap && date.month > 2 ? 1 : 0) + date.day - 1;
}

std::int64_t gregorian_number(calendar_date date) {
  return gregorian_days_before_year(date.year) + day_of_year(date, gregorian_leap(date.year));
}

std::int64_t julian_number(calendar_date date) {
  return julian_days_before_year(date.year) + day_of_year(date, julian_leap(date.year));
}

// The month and day of the `day`-th day (from 0) of a year of 365 or 366 days.
calendar_date date_in_year(int year, int day, bool leap) {
  int month = 1;
  for (;;) {
    const int length = month_days[month - 1] + (leap && month == 2 ? 1 : 0);
    if (day < length) return {year, month, day + 1};
    day -= length;
    ++month;
  }
}

// The year whose days hold `number`, by a guess from the mean year and a
// correction of at most a year either way.
template <typename days_before>
calendar_date date_from_number(std::int64_t number, double mean_year, days_before before_year,
                               bool (*leap)(int)) {
  std::int64_t year =
      static_cast<std::int64_t>(std::floor(static_cast<double>(number) / mean_year));
  year += 1;
  while (before_year(year) > number) --year;
  while (before_year(year + 1) <= number) ++year;
  const int y = static_cast<int>(year);
  return date_in_year(y, static_cast<int>(number - before_year(year)), leap(y));
}

calendar_date gregorian_date(std::int64_t number) {
  return date_from_number(number, 365.2425, gregorian_days_before_year, gregorian_leap);
}

calendar_date julian_date(std::int64_t number) {
  return date_from_number(number, 365.25, julian_days_before_year, julian_leap);
}

// Julian day numbers count from 0001-01-01 of the Julian calendar, which is
// 0000-12-30 of the proleptic Gregorian calendar: two days before its
// 0001-01-01.
constexpr std::int64_t julian_lead = 2;

std::int64_t standard_number(calendar_date date) {
  if (before(last_julian_day, date)) return gregorian_number(date) + julian_lead;
  return julian_number(date);
}

calendar_date standard_date(std::int64_t number) {
  if (number > julian_number(last_julian_day)) return gregorian_date(number - julian_lead);
  return julian_date(number);
}

// The number of the month's last day: its length, but for the standard
// calendar's October 1582, whose days run to the 31st with ten left out.
int last_day(calendar_kind kind, int year, int month) {
  if (kind == CALENDAR_STANDARD && year == first_gregorian_day.year && month == 10) return 31;
  return days_in_month(kind, year, month);
}

// Years of a fixed length: 365, 366 or 360 days.
int fixed_year_length(calendar_kind kind) {
  return kind == CALENDAR_NOLEAP ? 365 : kind == CALENDAR_ALL_LEAP ? 366 : 360;
}

calendar_date fixed_year_date(calendar_kind kind, std::int64_t number) {
  const int length = fixed_year_length(kind);
  const int year = static_cast<int>(number / length) + 1;
  const int day = static_cast<int>(number % length);
  if (kind == CALENDAR_360_DAY) return {year, day / 30 + 1, day % 30 + 1};
  return date_in_year(year, day, kind == CALENDAR_ALL_LEAP);
}

std::int64_t last_day_number(calendar_kind kind) {
  return day_number(kind, {last_year, 12, 31 - (kind == CALENDAR_360_DAY ? 1 : 0)});
}

// Reads `count` digits at `at`; -1 when one is not a digit.
int digits_at(std::string_view text, std::size_t at, std::size_t count) {
  int value = 0;
  for (std::size_t i = at; i < at + count; ++i) {
    if (text[i] < '0' || text[i] > '9') return -1;
    value = value * 10 + (text[i] - '0');
  }
  return value;
}

std::int64_t floor_div(std::int64_t a, std::int64_t b) {
  const std::int64_t q = a / b;
  return q * b > a ? q - 1 : q;
}

// A step of a time axis: a count of hours, days of the month, months or years.
enum step_unit : int { STEP_HOURS, STEP_DAYS, STEP_MONTHS, STEP_YEARS };

struct tick_step {
  step_unit unit;
  int count;
  double approximate_days;
};

constexpr tick_step tick_steps[] = {
    {STEP_HOURS, 1, 1.0 / 24}, {STEP_HOURS, 2, 2.0 / 24},   {STEP_HOURS, 3, 3.0 / 24},
    {STEP_HOURS, 6, 6.0 / 24}, {STEP_HOURS, 12, 12.0 / 24}, {STEP_DAYS, 1, 1},
    {STEP_DAYS, 2, 2},         {STEP_DAYS, 5, 5},           {STEP_DAYS, 10, 10},
    {STEP_MONTHS, 1, 30},      {STEP_MONTHS, 2, 61},        {STEP_MONTHS, 3, 91},
    {STEP_MONTHS, 6, 183},     {STEP_YEARS, 1, 365},        {STEP_YEARS, 2, 730},
    {STEP_YEARS, 5, 1826},     {STEP_YEARS, 10, 3652},      {STEP_YEARS, 20, 7305},
    {STEP_YEARS, 50, 18262},   {STEP_YEARS, 100, 36524},    {STEP_YEARS, 200, 73049},
    {STEP_YEARS, 500, 182621}, {STEP_YEARS, 1000, 365242},  {STEP_YEARS, 2000, 730485},
};

// A day of the month that a step of `count` days marks: 1, 1 + count, ...,
// leaving the month's last stretch shorter than half a step unmarked so that
// no two ticks crowd at the turn of the month.
bool marked_day(int day, int count, int month_length) {
  return (day - 1) % count == 0 && (count == 1 || day <= month_length - count / 2);
}

bool marked_date(calendar_kind kind, calendar_date date, const tick_step& step) {
  switch (step.unit) {
    case STEP_DAYS:
      return marked_day(date.day, step.count, last_day(kind, date.year, date.month));
    case STEP_MONTHS:
      return date.day == 1 && (date.month - 1) % step.count == 0;
    case STEP_YEARS:
      return date.day == 1 && date.month == 1 && date.year % step.count == 0;
    case STEP_HOURS:
      break;
  }
  return true;
}

// "2001", or with a month "2001-07".
std::string year_month_text(int year, int month) {
  char text[32];
  if (month == 0) {
    std::snprintf(text, sizeof text, "%04d", year);
  } else {
    std::snprintf(text, sizeof text, "%04d-%02d", year, month);
  }
  return text;
}

std::string tick_label(const calendar_time& time, step_unit unit) {
  switch (unit) {
    case STEP_YEARS:
      return year_month_text(time.date.year, 0);
    case STEP_MONTHS:
      return year_month_text(time.date.year, time.date.month);
    case STEP_DAYS:
      return date_text(time.date);
    case STEP_HOURS:
      break;
  }
  char hour[16];
  std::snprintf(hour, sizeof hour, " %02d:00", time.second / 3600);
  return date_text(time.date) + hour;
}

// The ticks of one step from day `low` to day `high`, both inside the
// calendar's years; stops early past `limit` ticks.
std::vector<date_tick> step_ticks(calendar_kind kind, calendar_date reference, double low,
                                  double high, const tick_step& step, std::size_t limit) {
  std::vector<date_tick> ticks;
  const std::int64_t origin = day_number(kind, reference);
  const auto add = [&](double day, step_unit unit) {
    calendar_time time;
    if (day >= low && day <= high && time_at(kind, reference, day, &time))
      ticks.push_back({day, tick_label(time, unit)});
  };
  if (step.unit == STEP_HOURS) {
    const double hours = step.count;
    for (double k = std::ceil(low * 24 / hours); k * hours / 24 <= high && ticks.size() <= limit;
         ++k)
      add(k * hours / 24, STEP_HOURS);
    return ticks;
  }
  const auto first = static_cast<std::int64_t>(std::ceil(low));
  const auto last = static_cast<std::int64_t>(std::floor(high));
  for (std::int64_t day = first; day <= last && ticks.size() <= limit; ++day) {
    calendar_date date;
    if (!date_of_day_number(kind, origin + day, &date)) continue;
    if (marked_date(kind, date, step)) add(static_cast<double>(day), step.unit);
    // Steps of months and years go on from the last day of the month or year.
    if (step.unit == STEP_MONTHS || step.unit == STEP_YEARS) {
      const int month = step.unit == STEP_YEARS ? 12 : date.month;
      day = day_number(kind, {date.year, month, last_day(kind, date.year, month)}) - origin;
    }
  }
  return ticks;
}

}  // namespace

bool calendar_from_name(std::string_view name, calendar_kind* kind) {
  const auto same = [name](std::string_view known) {
    if (name.size() != known.size()) return false;
    for (std::size_t i = 0; i < name.size(); ++i) {
      const char c = name[i] >= 'A' && name[i] <= 'Z' ? static_cast<char>(name[i] + 32) : name[i];
      if (c != known[i]) return false;
    }
    return true;
  };
  for (const calendar_entry& entry : calendar_names) {
    if (same(entry.name)) {
      *kind = entry.kind;
      return true;
    }
  }
  return false;
}

const char* calendar_name(calendar_kind kind) {
  for (const calendar_entry& entry : calendar_names)
    if (entry.kind == kind) return entry.name;
  return "standard";
}

int days_in_month(calendar_kind kind, int year, int month) {
  if (month < 1 || month > 12) return 0;
  if (kind == CALENDAR_360_DAY) return 30;
  if (kind == CALENDAR_STANDARD && year == first_gregorian_day.year && month == 10) return 21;
  return month_days[month - 1] + (month == 2 && leap_year(kind, year) ? 1 : 0);
}

bool valid_date(calendar_kind kind, calendar_date date) {
  if (date.year < first_year || date.year > last_year) return false;
  if (date.month < 1 || date.month > 12 || date.day < 1) return false;
  if (kind == CALENDAR_STANDARD && before(last_julian_day, date) &&
      before(date, first_gregorian_day)) {
    return false;
  }
  return date.day <= last_day(kind, date.year, date.month);
}

bool parse_date(std::string_view text, calendar_kind kind, calendar_date* date, std::string* why) {
  const bool shaped = text.size() == 10 && text[4] == '-' && text[7] == '-';
  const calendar_date d =
      shaped ? calendar_date{digits_at(text, 0, 4), digits_at(text, 5, 2), digits_at(text, 8, 2)}
             : calendar_date{-1, -1, -1};
  if (d.year < 0 || d.month < 0 || d.day < 0) {
    *why = "a date is written YYYY-MM-DD, such as 2001-01-31";
    return false;
  }
  if (d.year < first_year) {
    *why = "the year must be 0001 to 9999";
    return false;
  }
  if (d.month < 1 || d.month > 12) {
    *why = "month " + std::to_string(d.month) + " does not exist";
    return false;
  }
  if (!valid_date(kind, d)) {
    *why = date_text(d) + " is not a date of the " + calendar_name(kind) + " calendar";
    return false;
  }
  *date = d;
  return true;
}

std::string date_text(calendar_date date) {
  char text[32];
  std::snprintf(text, sizeof text, "%04d-%02d-%02d", date.year, date.month, date.day);
  return text;
}

std::string date_time_text(const calendar_time& time) {
  char text[48];
  std::snprintf(text, sizeof text, "%s %02d:%02d:%02d", date_text(time.date).c_str(),
                time.second / 3600, time.second / 60 % 60, time.second % 60);
  return text;
}

std::string cf_days_since(calendar_date reference) {
  return "days since " + date_text(reference) + " 00:00:00";
}

std::int64_t day_number(calendar_kind kind, calendar_date date) {
  switch (kind) {
    case CALENDAR_STANDARD:
      return standard_number(date);
    case CALENDAR_PROLEPTIC_GREGORIAN:
      return gregorian_number(date);
    case CALENDAR_360_DAY:
      return std::int64_t{360} * (date.year - 1) + 30 * (date.month - 1) + date.day - 1;
    case CALENDAR_NOLEAP:
    case CALENDAR_ALL_LEAP:
      break;
  }
  return std::int64_t{fixed_year_length(kind)} * (date.year - 1) +
         day_of_year(date, kind == CALENDAR_ALL_LEAP);
}

bool date_of_day_number(calendar_kind kind, std::int64_t number, calendar_date* date) {
  if (number < 0 || number > last_day_number(kind)) return false;
  switch (kind) {
    case CALENDAR_STANDARD:
      *date = standard_date(number);
      return true;
    case CALENDAR_PROLEPTIC_GREGORIAN:
      *date = gregorian_date(number);
      return true;
    case CALENDAR_NOLEAP:
    case CALENDAR_ALL_LEAP:
    case CALENDAR_360_DAY:
      break;
  }
  *date = fixed_year_date(kind, number);
  return true;
}

bool time_at(calendar_kind kind, calendar_date reference, double days, calendar_time* time) {
  // Past 10^7 days every date leaves the calendar's years; below, the
  // seconds fit a 64-bit integer. A binary32 day times 86400 is exact in
  // double arithmetic (24 + 17 bits), so the rounding is the only one.
  if (!(std::fabs(days) < 1e7)) return false;
  const auto seconds = static_cast<std::int64_t>(std::nearbyint(days * seconds_per_day));
  const std::int64_t whole_days = floor_div(seconds, seconds_per_day);
  if (!date_of_day_number(kind, day_number(kind, reference) + whole_days, &time->date)) {
    return false;
  }
  time->second = static_cast<int>(seconds - whole_days * seconds_per_day);
  return true;
}

double days_between(calendar_kind kind, calendar_date reference, calendar_date date) {
  return static_cast<double>(day_number(kind, date) - day_number(kind, reference));
}

calendar_period period_of(period_length length, calendar_date date) {
  switch (length) {
    case PERIOD_YEAR:
      return {PERIOD_YEAR, date.year, 0};
    case PERIOD_MONTH:
      return {PERIOD_MONTH, date.year, date.month};
    case PERIOD_SEASON:
      break;
  }
  // December opens the DJF season of its year; January and February close
  // the one that began the year before.
  if (date.month <= 2) return {PERIOD_SEASON, date.year - 1, 0};
  return {PERIOD_SEASON, date.year, date.month == 12 ? 0 : date.month / 3};
}

std::string period_name(const calendar_period& period) {
  static constexpr const char* seasons[] = {"DJF", "MAM", "JJA", "SON"};
  switch (period.length) {
    case PERIOD_YEAR:
      return year_month_text(period.year, 0);
    case PERIOD_MONTH:
      return year_month_text(period.year, period.index);
    case PERIOD_SEASON:
      break;
  }
  return year_month_text(period.year, 0) + "-" + seasons[period.index & 3];
}

calendar_date period_start(const calendar_period& period) {
  switch (period.length) {
    case PERIOD_YEAR:
      return {period.year, 1, 1};
    case PERIOD_MONTH:
      return {period.year, period.index, 1};
    case PERIOD_SEASON:
      break;
  }
  return {period.year, period.index == 0 ? 12 : period.index * 3, 1};
}

bool operator==(const calendar_period& a, const calendar_period& b) {
  return a.length == b.length && a.year == b.year && a.index == b.index;
}

std::vector<date_tick> date_ticks(calendar_kind kind, calendar_date reference, double low,
                                  double high, int wanted) {
  if (!(low <= high) || !std::isfinite(low) || !std::isfinite(high)) return {};
  const double earliest = -static_cast<double>(day_number(kind, reference));
  const double latest = earliest + static_cast<double>(last_day_number(kind)) + 1;
  low = std::fmax(low, earliest);
  high = std::fmin(high, latest - 1.0 / seconds_per_day);
  if (low > high) return {};
  const auto limit = static_cast<std::size_t>(wanted < 1 ? 1 : wanted);
  for (const tick_step& step : tick_steps) {
    // A step whose ticks would be far too many is passed over uncounted.
    if ((high - low) / step.approximate_days > 2.0 * static_cast<double>(limit) + 2) continue;
    std::vector<date_tick> ticks = step_ticks(kind, reference, low, high, step, limit);
    if (ticks.size() <= limit) return ticks;
  }
  return {};
}

}  // namespace corvex
