#pragma once
// The calendar's look in one table, shared by the calendar controls and the
// pages that show a year on paper: its colours, its Polish month and weekday
// names (UTF-8), and which colour a day's cell is painted in. No Qt here: the
// command-line tool draws its pages from the same table.

#include <array>
#include <cstdint>
#include <string_view>

#include "UTDayGridModel.h"

// A toolkit colour value: 0x00BBGGRR.
using TColor = std::uint32_t;

struct TCalendarPalette {
    static constexpr TColor White = 16777215;
    static constexpr TColor Black = 0;
    static constexpr TColor Saturday = 16768477;
    static constexpr TColor Sunday = 14540287;
    static constexpr TColor Selected = 65535;
    // The year calendar's own, where a month calendar's defaults are black.
    static constexpr TColor Header = 12624016;
    static constexpr TColor Unchangeable = 11468738;
    static constexpr TColor UnchangeableSelected = 6344816;
    static constexpr TColor Title = 14729392;
    // Today's outline and a count of days left below zero.
    static constexpr TColor Red = 255;
};

struct TCalendarNames {
    // January..December, index 1..12: "Styczeń", and "stycznia" as in "5 stycznia".
    static constexpr TRangeArray<std::string_view, 1, 12> Months = {{
        "Styczeń", "Luty", "Marzec", "Kwiecień", "Maj", "Czerwiec",
        "Lipiec", "Sierpień", "Wrzesień", "Październik", "Listopad", "Grudzień",
    }};
    static constexpr TRangeArray<std::string_view, 1, 12> MonthGenitives = {{
        "stycznia", "lutego", "marca", "kwietnia", "maja", "czerwca",
        "lipca", "sierpnia", "września", "października", "listopada", "grudnia",
    }};
    // Monday..Sunday, index 0..6: "Pn" over a column, "poniedziałek" in a date.
    static constexpr std::array<std::string_view, 7> WeekdaysShort = {"Pn", "Wt", "Śr", "Cz", "Pt", "Sb", "Nd"};
    static constexpr std::array<std::string_view, 7> Weekdays = {
        "poniedziałek", "wtorek", "środa", "czwartek", "piątek", "sobota", "niedziela",
    };
};

// The colours a week-row cell can take.
enum class TCellShade : std::uint8_t { Day, Saturday, Sunday, Empty, Selected, Unchangeable, UnchangeableSelected };

// The shade of a week-row cell in `column` (0..6 = Monday..Sunday): its
// column's, or its choice's where the day can be chosen. A free day keeps its
// column's look whatever its data says.
TCellShade ShadeOf(int column, const TDayState& cell);

// A shade in the year calendar's colours.
TColor YearCalendarColor(TCellShade shade);
