// Dates on a time axis: the calendars that climate and water-quality models
// count their days in, the date and time that a day of the snapshot file
// stands for, the `units` text that netCDF readers decode, the periods that
// statistics group days by, and round dates for the ticks of a chart.
//
// Day 0 is the reference date at 00:00:00; day 1.5 is noon of the day after.
// When the user gives no reference date, day 0 stands for 0001-01-01
// (`default_reference_date`), for these reasons:
// - the date exists in every calendar here, and a day count then reads as
//   model time: day 365 of a 365-day calendar is 0002-01-01, the first day
//   of the second model year;
// - nobody takes year 1 for a real date, as they would 1900 or 1970;
// - netCDF readers decode it the same way: "days since 0001-01-01 00:00:00"
//   in the standard calendar (Julian dates before 1582-10-15, as that
//   calendar defines them) gives the same increasing dates in the CF time
//   libraries and in the climate data operators. Python's xarray decodes
//   such years into its calendar-aware date objects rather than its 64-bit
//   nanosecond times, whose range starts in 1677.
//
// Dates are those of years 1 to 9999, written YYYY-MM-DD.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace corvex {

// The calendars of the CF conventions that models use.
enum calendar_kind : int {
  CALENDAR_STANDARD,  // Julian before 1582-10-15, Gregorian from then; 10 days never were
  CALENDAR_PROLEPTIC_GREGORIAN,  // Gregorian leap years throughout
  CALENDAR_NOLEAP,               // every year 365 days
  CALENDAR_ALL_LEAP,             // every year 366 days
  CALENDAR_360_DAY,              // twelve months of 30 days
};

struct calendar_date {
  int year;   // 1 to 9999
  int month;  // 1 to 12
  int day;    // 1 to the month's length
};

// A date and the second of that day (0 to 86399).
struct calendar_time {
  calendar_date date;
  int second;
};

inline constexpr calendar_date default_reference_date = {1, 1, 1};

// The calendar that `name` names, case aside: "standard" (or the older "gregorian"),
// "proleptic_gregorian", "noleap" (or "365_day"), "all_leap" (or
// "366_day"), "360_day". False for any other text.
bool calendar_from_name(std::string_view name, calendar_kind* kind);

// The name the `calendar` attribute carries: the first of each above.
const char* calendar_name(calendar_kind kind);

// The days of a month of a year; 0 for a month outside 1 to 12. The standard
// calendar's October 1582 has 21 days (the 5th to the 14th never were).
int days_in_month(calendar_kind kind, int year, int month);

// True when `date` is a date of the calendar, in years 1 to 9999.
bool valid_date(calendar_kind kind, calendar_date date);

// Reads "YYYY-MM-DD" (four, two and two digits) as a date of the calendar.
// On failure returns false and says why in `why` ("month 13 does not
// exist", "2001-02-29 is not a date of the noleap calendar").
bool parse_date(std::string_view text, calendar_kind kind, calendar_date* date, std::string* why);

// "2001-07-04".
std::string date_text(calendar_date date);

// "2001-07-04 06:30:00".
std::string date_time_text(const calendar_time& time);

// The `units` attribute of a time axis counted in days from `reference`:
// "days since 2001-01-01 00:00:00".
std::string cf_days_since(calendar_date reference);

// Days from 0001-01-01 of the calendar to `date` (a valid date).
std::int64_t day_number(calendar_kind kind, calendar_date date);

// The date `number` days after 0001-01-01; false outside years 1 to 9999.
bool date_of_day_number(calendar_kind kind, std::int64_t number, calendar_date* date);

// The date and time `days` after 00:00:00 of `reference`, to the nearest
// second (ties to even; exact for every binary32 day). False when `days` is
// not finite or the date falls outside years 1 to 9999.
bool time_at(calendar_kind kind, calendar_date reference, double days, calendar_time* time);

// The days from 00:00:00 of `reference` to 00:00:00 of `date`.
double days_between(calendar_kind kind, calendar_date reference, calendar_date date);

// Periods that statistics group days by. A season is three months: DJF
// (December to February, starting in the December of its year), MAM, JJA,
// SON.
enum period_length : int { PERIOD_YEAR, PERIOD_MONTH, PERIOD_SEASON };

struct calendar_period {
  period_length length;
  int year;   // the year the period starts in
  int index;  // the month (1 to 12) or the season (0 DJF, 1 MAM, 2 JJA, 3 SON); 0 for a year
};

// The period of `length` that `date` falls in.
calendar_period period_of(period_length length, calendar_date date);

// The period's name, by its start: "2001", "2001-07", "2001-JJA"; January
// 2002 lies in "2001-DJF".
std::string period_name(const calendar_period& period);

// The first day of the period.
calendar_date period_start(const calendar_period& period);

bool operator==(const calendar_period& a, const calendar_period& b);

// A tick of a time axis: its day (from the reference date) and its label.
struct date_tick {
  double day;
  std::string label;  // "2001", "2001-07", "2001-07-04", "2001-07-04 06:00"
};

// Ticks at round dates from day `low` to day `high` after `reference`: at
// most `wanted` of them (at least 1) at the finest step of 1, 2, 3, 6 or 12
// hours, 1, 2, 5 or 10 days of the month, 1, 2, 3 or 6 months, or 1, 2, 5,
// 10, 20, 50, ... years that gives no more. Each is labelled as finely as
// its step needs. Empty when no round date of the coarsest step lies in the
// range, or the range leaves years 1 to 9999.
std::vector<date_tick> date_ticks(calendar_kind kind, calendar_date reference, double low,
                                  double high, int wanted);

}  // namespace corvex
