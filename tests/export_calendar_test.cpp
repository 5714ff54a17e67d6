// Calendars: the date and time of a day offset in each calendar, checked by
// hand at the turns that tell calendars apart and, where the system Python
// has them, against the CF time library and Python's datetime over a large
// table; dates read and refused; periods for statistics; ticks at round
// dates.
#include <gtest/gtest.h>

#include <charconv>
#include <cmath>
#include <limits>
#include <random>

#include "export/calendar.h"
#include "tests/support/export_checkers.h"

namespace corvex {
namespace {

// calendar_cases goes through these in order and draws from one random generator for all of them,
// so changing the order or adding an entry changes the random cases of the calendars after it.
constexpr calendar_kind all_calendars[] = {CALENDAR_STANDARD, CALENDAR_PROLEPTIC_GREGORIAN,
                                           CALENDAR_NOLEAP, CALENDAR_ALL_LEAP, CALENDAR_360_DAY};

// Parses the date under the given calendar and reports a refusal through EXPECT_TRUE, which marks
// the test failed but lets it run on with whatever the date then holds. Texts used here must
// therefore be dates of `kind`.
calendar_date date_of(const char* text, calendar_kind kind = CALENDAR_PROLEPTIC_GREGORIAN) {
  calendar_date date{};
  std::string why;
  EXPECT_TRUE(parse_date(text, kind, &date, &why)) << text << ": " << why;
  return date;
}

// The time `days` after `reference`, as text, or "none".
std::string time_text(calendar_kind kind, calendar_date reference, double days) {
  // Left unset on purpose: it is read only when time_at returns true.
  calendar_time time;
  return time_at(kind, reference, days, &time) ? date_time_text(time) : "none";
}

// `days` counts from `reference` in the case's own calendar. `expected` is compared with the whole
// text from time_text, so "none" stands for an offset that time_at refuses.
struct offset_case {
  calendar_kind kind;
  const char* reference;
  double days;
  const char* expected;
};

TEST(CalendarTime, TurnsThatTellCalendarsApart) {
  // How the rows work out: in the 360_day calendar 365 is one year and 5 days, so 2002-01-06, and
  // 59 is the 60th day, so February 30. A 256th of a day is 337.5 seconds, which goes up to the
  // even 338, or 00:05:38; three of them are 1012.5 seconds, which go down to 1012, or 00:16:52.
  // 0.99999 days are 86399.136 seconds, which must stay at 23:59:59 and not spill into year 10000.
  const offset_case cases[] = {
      // Day 365 of a 365-day year after 2001-01-01 is 2002-01-01.
      {CALENDAR_NOLEAP, "2001-01-01", 365, "2002-01-01 00:00:00"},
      {CALENDAR_STANDARD, "2001-01-01", 365, "2002-01-01 00:00:00"},
      {CALENDAR_STANDARD, "2000-01-01", 365, "2000-12-31 00:00:00"},
      {CALENDAR_ALL_LEAP, "2001-01-01", 365, "2001-12-31 00:00:00"},
      {CALENDAR_360_DAY, "2001-01-01", 365, "2002-01-06 00:00:00"},
      {CALENDAR_360_DAY, "2001-01-01", 59, "2001-02-30 00:00:00"},
      // 1900 is a Gregorian common year, 1500 a Julian leap year.
      {CALENDAR_PROLEPTIC_GREGORIAN, "1900-02-28", 1, "1900-03-01 00:00:00"},
      {CALENDAR_STANDARD, "1500-02-28", 1, "1500-02-29 00:00:00"},
      {CALENDAR_PROLEPTIC_GREGORIAN, "1500-02-28", 1, "1500-03-01 00:00:00"},
      // The standard calendar goes from 1582-10-04 to 1582-10-15.
      {CALENDAR_STANDARD, "1582-10-04", 1, "1582-10-15 00:00:00"},
      {CALENDAR_STANDARD, "1582-10-15", -1, "1582-10-04 00:00:00"},
      {CALENDAR_PROLEPTIC_GREGORIAN, "1582-10-04", 1, "1582-10-05 00:00:00"},
      // Fractions of a day; a half second goes to the even second.
      {CALENDAR_STANDARD, "0001-01-01", 0.5, "0001-01-01 12:00:00"},
      {CALENDAR_NOLEAP, "2001-01-01", -0.25, "2000-12-31 18:00:00"},
      {CALENDAR_NOLEAP, "2001-01-01", 1.0 / 256, "2001-01-01 00:05:38"},
      {CALENDAR_NOLEAP, "2001-01-01", 3.0 / 256, "2001-01-01 00:16:52"},
      {CALENDAR_PROLEPTIC_GREGORIAN, "2001-01-01", static_cast<float>(0.1), "2001-01-01 02:24:00"},
      // Outside years 1 to 9999, or not a number of days.
      {CALENDAR_STANDARD, "0001-01-01", -1.0 / 86400, "none"},
      {CALENDAR_360_DAY, "9999-12-30", 1, "none"},
      {CALENDAR_NOLEAP, "9999-12-31", 0.99999, "9999-12-31 23:59:59"},
      {CALENDAR_STANDARD, "2001-01-01", 1e30, "none"},
      {CALENDAR_STANDARD, "2001-01-01", std::numeric_limits<double>::infinity(), "none"},
      {CALENDAR_STANDARD, "2001-01-01", std::numeric_limits<double>::quiet_NaN(), "none"},
  };
  for (const offset_case& c : cases) {
    // The reference is parsed under the same calendar as the offset is counted in, because a date
    // of one calendar need not exist in another.
    EXPECT_EQ(time_text(c.kind, date_of(c.reference, c.kind), c.days), c.expected)
        << calendar_name(c.kind) << " " << c.reference << " + " << c.days;
  }
}

// For a refused text, `why` holds a part of the message that must appear somewhere in it, not the
// whole message, so a row can leave out the wording it does not depend on.
struct parse_case {
  const char* text;
  calendar_kind kind;
  const char* why;  // "" when the text is a date of the calendar
};

TEST(CalendarDates, ReadAndRefused) {
  // The refusals fall into two groups: texts not in the exact form YYYY-MM-DD, where a missing
  // zero, another separator, a sign or a space at either end is enough, and well-formed texts
  // whose year, month or day the calendar lacks. The same text can pass in one calendar and fail
  // in another, as 1500-02-29 does.
  const parse_case cases[] = {
      {"2000-02-29", CALENDAR_STANDARD, ""},
      {"2001-02-29", CALENDAR_STANDARD, "2001-02-29 is not a date of the standard calendar"},
      {"1900-02-29", CALENDAR_STANDARD, "1900-02-29 is not a date of the standard calendar"},
      {"1500-02-29", CALENDAR_STANDARD, ""},
      {"1500-02-29", CALENDAR_PROLEPTIC_GREGORIAN, "is not a date of the proleptic_gregorian"},
      {"1582-10-10", CALENDAR_STANDARD, "1582-10-10 is not a date of the standard calendar"},
      {"1582-10-10", CALENDAR_PROLEPTIC_GREGORIAN, ""},
      {"2000-02-29", CALENDAR_NOLEAP, "2000-02-29 is not a date of the noleap calendar"},
      {"2001-02-29", CALENDAR_ALL_LEAP, ""},
      {"2001-02-30", CALENDAR_360_DAY, ""},
      {"2001-01-31", CALENDAR_360_DAY, "2001-01-31 is not a date of the 360_day calendar"},
      {"0001-01-01", CALENDAR_STANDARD, ""},
      {"9999-12-31", CALENDAR_STANDARD, ""},
      {"0000-01-01", CALENDAR_PROLEPTIC_GREGORIAN, "the year must be 0001 to 9999"},
      {"2001-13-01", CALENDAR_STANDARD, "month 13 does not exist"},
      {"2001-00-10", CALENDAR_STANDARD, "month 0 does not exist"},
      {"2001-01-00", CALENDAR_STANDARD, "2001-01-00 is not a date"},
      {"2001-1-01", CALENDAR_STANDARD, "written YYYY-MM-DD"},
      {"2001/01/01", CALENDAR_STANDARD, "written YYYY-MM-DD"},
      {"20010101", CALENDAR_STANDARD, "written YYYY-MM-DD"},
      {" 2001-01-01", CALENDAR_STANDARD, "written YYYY-MM-DD"},
      {"2001-01-01 ", CALENDAR_STANDARD, "written YYYY-MM-DD"},
      {"+201-01-01", CALENDAR_STANDARD, "written YYYY-MM-DD"},
      {"", CALENDAR_STANDARD, "written YYYY-MM-DD"},
  };
  for (const parse_case& c : cases) {
    calendar_date date{};
    std::string why;
    const bool read = parse_date(c.text, c.kind, &date, &why);
    // An empty `why` in the table means that the text must be read, so the two sides agree when
    // the outcome is the expected one.
    EXPECT_EQ(read, *c.why == '\0') << c.text << ": " << why;
    if (read) {
      // Writing the date back must give the same ten characters, which checks the fields and their
      // zero padding together.
      EXPECT_EQ(date_text(date), c.text);
    } else {
      // Searching for an empty string succeeds at once, so a valid date that was wrongly refused
      // is reported by the comparison of `read` above and not here.
      EXPECT_NE(why.find(c.why), std::string::npos) << c.text << ": " << why;
    }
  }
}

// Aliases lead to one canonical name, so 365_day comes back as noleap. Letter case is ignored, but
// the rest must match in full: "standard " with its space and "360" are refused.
TEST(CalendarNames, CfNamesAndAliases) {
  const std::pair<const char*, const char*> names[] = {
      {"standard", "standard"},
      {"gregorian", "standard"},
      {"proleptic_gregorian", "proleptic_gregorian"},
      {"noleap", "noleap"},
      {"365_day", "noleap"},
      {"all_leap", "all_leap"},
      {"366_day", "all_leap"},
      {"360_day", "360_day"},
      {"Standard", "standard"},
      {"NOLEAP", "noleap"},
  };
  for (const auto& [name, canonical] : names) {
    // Starts as a calendar that just one row expects, so in the other rows a call that returned
    // true without setting it would be caught.
    calendar_kind kind = CALENDAR_360_DAY;
    ASSERT_TRUE(calendar_from_name(name, &kind)) << name;
    EXPECT_STREQ(calendar_name(kind), canonical) << name;
  }
  for (const char* other : {"julian", "none", "", "standard ", "360"}) {
    // Not initialised, since a refused name leaves nothing to read from it.
    calendar_kind kind;
    EXPECT_FALSE(calendar_from_name(other, &kind)) << other;
  }
  EXPECT_EQ(cf_days_since({2001, 7, 4}), "days since 2001-07-04 00:00:00");
  EXPECT_EQ(cf_days_since(default_reference_date), "days since 0001-01-01 00:00:00");
}

// The names expected for the year, month and season that hold `date`, and the first day of that
// season.
struct period_case {
  const char* date;
  const char* year;
  const char* month;
  const char* season;
  const char* season_start;
};

TEST(CalendarPeriods, NamedByTheirStart) {
  // A winter carries the year of its December: 2002-01-10 lies in calendar year 2002 but in season
  // 2001-DJF, which starts on 2001-12-01. The rows on the first and last days of the other seasons
  // fix where one ends and the next begins.
  const period_case cases[] = {
      {"2001-12-05", "2001", "2001-12", "2001-DJF", "2001-12-01"},
      {"2002-01-10", "2002", "2002-01", "2001-DJF", "2001-12-01"},
      {"2002-02-28", "2002", "2002-02", "2001-DJF", "2001-12-01"},
      {"2002-03-01", "2002", "2002-03", "2002-MAM", "2002-03-01"},
      {"2002-05-31", "2002", "2002-05", "2002-MAM", "2002-03-01"},
      {"2002-06-01", "2002", "2002-06", "2002-JJA", "2002-06-01"},
      {"2002-08-31", "2002", "2002-08", "2002-JJA", "2002-06-01"},
      {"2002-09-01", "2002", "2002-09", "2002-SON", "2002-09-01"},
      {"2002-11-30", "2002", "2002-11", "2002-SON", "2002-09-01"},
      {"0001-07-04", "0001", "0001-07", "0001-JJA", "0001-06-01"},
  };
  for (const period_case& c : cases) {
    const calendar_date date = date_of(c.date);
    EXPECT_EQ(period_name(period_of(PERIOD_YEAR, date)), c.year) << c.date;
    EXPECT_EQ(period_name(period_of(PERIOD_MONTH, date)), c.month) << c.date;
    const calendar_period season = period_of(PERIOD_SEASON, date);
    EXPECT_EQ(period_name(season), c.season) << c.date;
    EXPECT_EQ(date_text(period_start(season)), c.season_start) << c.date;
    // A season's first day must lie in that same season. For 2002-01-10 the start is 2001-12-01,
    // which has to lead back to 2001-DJF; a start put in the wrong year would not.
    EXPECT_EQ(period_of(PERIOD_SEASON, period_start(season)), season) << c.date;
  }
}

// `low` and `high` are days after `reference`. `wanted` is what the caller asks for and `count`
// what it gets, which in these rows is never more than `wanted`.
struct tick_case {
  calendar_kind kind;
  const char* reference;
  double low;
  double high;
  int wanted;
  const char* first_label;  // the first tick's label
  std::size_t count;
};

TEST(CalendarTicks, RoundDatesAsFineAsFit) {
  // Both ends of the range count: 3650 noleap days after 2001-01-01 is 2011-01-01, so yearly ticks
  // run from 2001 to 2011 and number 11. When 5 are wanted, the even years 2002 to 2010 remain. In
  // the hours row, 0.1 to 1.9 runs from 02:24 on the first day to 21:36 on the second, which holds
  // noon, midnight and noon.
  const tick_case cases[] = {
      // Ten years of days: a tick every year, or two years when 5 are wanted.
      {CALENDAR_NOLEAP, "2001-01-01", 0, 3650, 12, "2001", 11},
      {CALENDAR_NOLEAP, "2001-01-01", 0, 3650, 5, "2002", 5},
      // A year of days: months, or every third month.
      {CALENDAR_STANDARD, "2001-01-01", 0, 364, 12, "2001-01", 12},
      {CALENDAR_STANDARD, "2001-01-01", 0, 364, 4, "2001-01", 4},
      {CALENDAR_360_DAY, "2001-01-01", 0, 359, 6, "2001-01", 6},
      // A month: days of the month; two days: hours.
      {CALENDAR_STANDARD, "2001-02-01", 0, 27, 6, "2001-02-01", 6},
      {CALENDAR_STANDARD, "2001-02-01", 0, 27, 4, "2001-02-01", 3},
      {CALENDAR_STANDARD, "2001-02-01", 0.1, 1.9, 4, "2001-02-01 12:00", 3},
      // The default reference date: day 365 to 3650 in model years.
      {CALENDAR_STANDARD, "0001-01-01", 365, 3650, 6, "0002", 5},
      // No round date inside the range.
      {CALENDAR_STANDARD, "2001-01-01", 0.01, 0.02, 4, "", 0},
  };
  for (const tick_case& c : cases) {
    SCOPED_TRACE(std::string(calendar_name(c.kind)) + " " + c.reference + " " +
                 std::to_string(c.low) + " to " + std::to_string(c.high));
    const std::vector<date_tick> ticks =
        date_ticks(c.kind, date_of(c.reference, c.kind), c.low, c.high, c.wanted);
    // Must stop the test on a mismatch, since the checks below index into the list.
    ASSERT_EQ(ticks.size(), c.count);
    // The row without a round date has no first tick to look at.
    if (ticks.empty()) continue;
    EXPECT_EQ(ticks[0].label, c.first_label);
    for (std::size_t i = 0; i < ticks.size(); ++i) {
      EXPECT_GE(ticks[i].day, c.low) << ticks[i].label;
      EXPECT_LE(ticks[i].day, c.high) << ticks[i].label;
      if (i > 0) {
        EXPECT_GT(ticks[i].day, ticks[i - 1].day) << ticks[i].label;
      }
    }
  }
}

// to_chars without a precision gives the shortest text that reads back as the same double, so the
// checking script works from exactly the offset used here. std::to_string would turn 1e-30 into
// 0.000000. No terminator is written, hence the end pointer.
std::string shortest(double value) {
  char text[64];
  const auto end = std::to_chars(text, text + sizeof text, value);
  return std::string(text, end.ptr);
}

// Cases for the independent check: each calendar, references at its turns
// and at random, offsets at year and century lengths and at random binary32
// days of every size.
std::string calendar_cases() {
  const char* references[] = {"0001-01-01", "0004-02-28", "1582-10-04", "1582-10-15", "1600-02-28",
                              "1899-12-31", "1970-01-01", "2000-02-28", "2001-01-01", "9999-01-01"};
  // The long offsets carry some references out of years 1 to 9999, so the table also holds lines
  // whose time is "none".
  const double offsets[] = {0,     1,      -1,     0.5,   59,      60,      365,     366,
                            1460,  1461,   -1461,  36524, 36525,   146097,  -146097, 1.0 / 256,
                            -1e-3, 577737, 577738, 1e6,   -730000, 3650000, 0.1f,    1e-30};
  // A fixed seed, so that a line that fails comes up again when the test is repeated.
  std::mt19937_64 random(20240517);
  std::string text;
  for (calendar_kind kind : all_calendars) {
    std::vector<calendar_date> dates;
    for (const char* reference : references) {
      calendar_date date{};
      std::string why;
      // A reference that the calendar lacks is left out without failing: 1899-12-31 does not exist
      // in the 360_day calendar.
      if (parse_date(reference, kind, &date, &why)) dates.push_back(date);
    }
    for (int i = 0; i < 40; ++i) {
      calendar_date date{};
      date_of_day_number(kind, static_cast<std::int64_t>(random() % 3652000), &date);
      dates.push_back(date);
    }
    // Adds one line of kind, calendar, reference, offset and result, such as
    // at,noleap,2001-01-01,365,2002-01-01 00:00:00.
    const auto add = [&](calendar_date date, double days) {
      text += std::string("at,") + calendar_name(kind) + "," + date_text(date) + "," +
              shortest(days) + "," + time_text(kind, date, days) + "\n";
    };
    for (const calendar_date& date : dates) {
      for (double days : offsets) add(date, days);
      for (int i = 0; i < 40; ++i) {
        // A binary32 day of magnitude 2^-10 to 2^22, either sign.
        const double magnitude =
            std::ldexp(1.0 + static_cast<double>(random() % (1 << 23)) / (1 << 23),
                       static_cast<int>(random() % 33) - 10);
        // The cast loses nothing: the magnitude is 1 plus a multiple of 2^-23, scaled by a power
        // of two, which binary32 holds exactly.
        add(date, static_cast<float>(random() % 2 == 0 ? magnitude : -magnitude));
      }
      for (int wanted : {3, 8}) {
        // Spans from under a day to over a century, so that the tick steps range from fine to
        // coarse. Each tick becomes a line with its day and label.
        for (double span : {0.7, 40.0, 400.0, 4000.0, 40000.0}) {
          const double low = static_cast<double>(random() % 100000) / 7;
          for (const date_tick& tick : date_ticks(kind, date, low, low + span, wanted)) {
            text += std::string("tick,") + calendar_name(kind) + "," + date_text(date) + "," +
                    shortest(tick.day) + "," + tick.label + "\n";
          }
        }
      }
    }
  }
  return text;
}

TEST(CalendarTime, AgreesWithTheCfTimeLibrary) {
  // Empty when the checker can run; otherwise it is the reason shown for skipping.
  const std::string missing = support::checker_missing(support::system_python, "cftime");
  if (!missing.empty()) GTEST_SKIP() << missing;
  support::scratch_dir dir;
  ASSERT_TRUE(support::write_file(dir.file("cases.csv"), calendar_cases()));
  const support::run_result checked =
      support::run_check_script(dir, "check_calendar.py", {"cases.csv"});
  EXPECT_EQ(checked.status, 0) << checked.out << checked.err;
  // The script must also say that it is done: an exit status of 0 without the leading "ok " fails.
  EXPECT_EQ(checked.out.substr(0, 3), "ok ") << checked.out;
}

}  // namespace
}  // namespace corvex
