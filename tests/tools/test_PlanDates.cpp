/*
 * Pins down how dates are read from typed text and from stored plan entries. ParseList turns a
 * typed list into dates of one plan year, expands ranges, can report ambiguous dates through a
 * notes list, and throws TToolError with the usage status for what it refuses. EntryAsDate and
 * ReadEntry take stored eight-digit codes and are more lenient: a day the calendar lacks is still
 * read, and Exists tells it apart.
 */
#include <gtest/gtest.h>

#include "PlanDates.h"
#include "ToolError.h"

namespace {

// Gives the parsed dates as year-month-day codes, so 02-27 becomes "20270227". A date typed
// without a year gets planYear.
std::vector<std::string> Codes(const std::string& list, int planYear = 2027)
{
    std::vector<std::string> codes;
    for (const auto& d : TPlanDates::ParseList(list, planYear)) codes.push_back(std::to_string(TPlanDates::DayCode(d)));
    return codes;
}

}  // namespace

TEST(PlanDates, ParsesDatesRangesAndDatesInThePlanYear)
{
    // Hyphens put the month first and dots the day first, so 12-24 and 24.12 are the same day. A
    // range includes both ends and may mix the two forms.
    const struct {
        const char* text;
        std::vector<std::string> codes;
    } cases[] = {
        {"2027-12-24", {"20271224"}},
        {"12-24", {"20271224"}},
        {"2027-12-30..2027-12-31", {"20271230", "20271231"}},
        {"02-27..03-01", {"20270227", "20270228", "20270301"}},
        {"05-01,05-03", {"20270501", "20270503"}},
        {"05-03..05-03", {"20270503"}},
        // As Poles write them.
        {"24.12.2027", {"20271224"}},
        {"24.12", {"20271224"}},
        {"1.5.2027", {"20270501"}},
        {"5.07", {"20270705"}},
        {"30.12..31.12", {"20271230", "20271231"}},
        {"30.12.2027..2027-12-31", {"20271230", "20271231"}},
    };
    for (const auto& c : cases) EXPECT_EQ(Codes(c.text), c.codes) << c.text;
}

// A month-day date that a Pole reads as another day is taken as month-day,
// and said: no note where only one reading is a date or both are the same.
TEST(PlanDates, SaysHowAMonthDayDateThatReadsTwoWaysWasTaken)
{
    // 05-07 could be 7 May or 5 July, so it gets a note; 12-24 has one reading, as there is no
    // month 24. Both ends of a range are looked at.
    const struct {
        const char* text;
        std::vector<std::string> codes;
        TPlanDates::TNotes notes;
    } cases[] = {
        {"05-07", {"20270507"}, {"05-07: 7 May; for 5 July write 05.07"}},
        {"05-07..05-08", {"20270507", "20270508"},
         {"05-07: 7 May; for 5 July write 05.07", "05-08: 8 May; for 5 August write 05.08"}},
        {"12-24", {"20271224"}, {}},
        {"07-07", {"20270707"}, {}},
        {"02-30", {}, {}},  // refused
        {"05.07", {"20270705"}, {}},
        {"2027-05-07", {"20270507"}, {}},
    };
    for (const auto& c : cases) {
        TPlanDates::TNotes notes;
        std::vector<std::string> codes;
        try {
            // When ParseList throws, the loop has not begun, so the refused 02-30 is compared as
            // no codes and must leave no note either.
            for (const auto& d : TPlanDates::ParseList(c.text, 2027, &notes))
                codes.push_back(std::to_string(TPlanDates::DayCode(d)));
        } catch (const TToolError&) {
        }
        EXPECT_EQ(codes, c.codes) << c.text;
        EXPECT_EQ(notes, c.notes) << c.text;
    }
}

TEST(PlanDates, RejectsBadDatesAsUsageErrors)
{
    // Dotted dates may have one-digit days and months, but hyphenated ones need two digits, hence
    // 2027-1-05 is refused. 12-26..12-24 runs backwards, and 31.04 is no day.
    for (const char* text : {"2027-04-31", "2027-02-29", "2027-13-01", "2027-00-10", "2027-1-05", "27-01-05",
                             "0000-01-01", "2027/01/05", "2027-01-05x", "", "05-01,", "12-26..12-24", "31.04",
                             "24.12.27", "24.12.", "124.12", "24.123", ".12", "24..12", "24.12.2027.1", "24-12-2027",
                             "+2027-01-01", "2027-01--5",
                             // a plan covers its own year only
                             "2028-02-29", "2027-12-30..2028-01-02", "0001-01-01..9999-12-31"}) {
        try {
            Codes(text);
            ADD_FAILURE() << "accepted \"" << text << "\"";
        } catch (const TToolError& e) {
            EXPECT_EQ(e.Status, TToolError::UsageStatus) << text;
        }
    }
}

TEST(PlanDates, ReadsStoredEntriesAsTheProgramDoes)
{
    const struct {
        const char* entry;
        const char* date;  // nullptr: not a day code
        bool exists;
    } cases[] = {
        {"20270315", "2027-03-15", true},
        {"20270431", "2027-04-31", false},  // the program files it under 30 April's row
        {"20270229", "2027-02-29", false},
        {" 20270315", "2027-03-15", true},  // leading blanks convert
        {"20271301", nullptr, false},       // month 13
        {"20270500", nullptr, false},       // day 0
        {"9990101", nullptr, false},        // seven digits
        {"abc", nullptr, false},
        {"", nullptr, false},
        {"2027031", nullptr, false},
    };
    for (const auto& c : cases) {
        const auto date = TPlanDates::EntryAsDate(c.entry);
        // The continue keeps rows without a date away from the dereferences below.
        if (c.date == nullptr) {
            EXPECT_FALSE(date) << c.entry;
            continue;
        }
        ASSERT_TRUE(date) << c.entry;
        EXPECT_EQ(*date, c.date);
        EXPECT_EQ(TPlanDates::ReadEntry(c.entry)->Exists(), c.exists) << c.entry;
    }
}
