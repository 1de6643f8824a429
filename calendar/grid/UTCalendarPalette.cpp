/*
 * Chooses a cell's shade from its column and day state, and separately turns a shade into a colour
 * of the year calendar.
 */
#include "UTCalendarPalette.h"

TCellShade ShadeOf(int column, const TDayState& cell)
{
    // The column is tested before the day, so an empty cell in column 5 is still Saturday and
    // Empty needs another column than 5 or 6.
    TCellShade shade = column == 5   ? TCellShade::Saturday
                       : column == 6 ? TCellShade::Sunday
                       : cell.Day == 0 ? TCellShade::Empty
                                       : TCellShade::Day;
    if (cell.Day == 0 || !cell.Selectable) return shade;
    if (cell.Unchangeable) return cell.Selected ? TCellShade::UnchangeableSelected : TCellShade::Unchangeable;
    return cell.Selected ? TCellShade::Selected : shade;
}

TColor YearCalendarColor(TCellShade shade)
{
    switch (shade) {
    case TCellShade::Saturday: return TCalendarPalette::Saturday;
    case TCellShade::Sunday: return TCalendarPalette::Sunday;
    case TCellShade::Selected: return TCalendarPalette::Selected;
    case TCellShade::Unchangeable: return TCalendarPalette::Unchangeable;
    case TCellShade::UnchangeableSelected: return TCalendarPalette::UnchangeableSelected;
    case TCellShade::Day:
    // Both fall through to the white below.
    case TCellShade::Empty: break;
    }
    return TCalendarPalette::White;
}
