/*
 * Paints two kinds of page: a quarter of the team's year as a table of employees by days, and one
 * employee's year as twelve month grids. MapPage scales the painter first, so that the drawing
 * works in tenths of a millimetre on any device. TeamLayout alone decides how the employees are
 * split over pages, and both TeamPageCount and DrawTeamPage ask it, so the count and the drawing
 * agree. Helpers leave their pen, brush and font on the painter, so later steps set their own;
 * save and restore keep the changes from the caller.
 */
#include "uYearPage.h"

#include <QFont>
#include <QFontMetricsF>
#include <QPainter>
#include <QStringList>

#include <algorithm>
#include <chrono>

#include "UTCalendarPalette.h"
#include "uLabourCode.h"
#include "uPolishHolidays.h"

using namespace std::chrono;

namespace {

// Drawing units are tenths of a millimetre.
constexpr double Unit = 10;

// A calendar colour, 0x00BBGGRR.
QColor QColorOf(TColor color)
{
    // Red is the lowest byte: 0x00FF8000 gives red 0, green 128, blue 255.
    return QColor(int(color & 0xFF), int((color >> 8) & 0xFF), int((color >> 16) & 0xFF));
}

const QColor Black = QColorOf(TCalendarPalette::Black);
const QColor White = QColorOf(TCalendarPalette::White);
const QColor SelectedColor = QColorOf(TCalendarPalette::Selected);
const QColor UnchangeableSelectedColor = QColorOf(TCalendarPalette::UnchangeableSelected);
const QColor UnchangeableColor = QColorOf(TCalendarPalette::Unchangeable);
const QColor SaturdayColor = QColorOf(TCalendarPalette::Saturday);
const QColor SundayColor = QColorOf(TCalendarPalette::Sunday);
const QColor HeaderColor = QColorOf(TCalendarPalette::Header);
const QColor TitleColor = QColorOf(TCalendarPalette::Title);
// The page's own: lines, the number of a free day, too many away.
const QColor GridColor(170, 170, 170);
const QColor FreeNumberColor(110, 110, 110);
const QColor ConflictColor(220, 30, 30);
// A public holiday on a weekday: no working day, though no weekend either.
const QColor HolidayColor(255, 214, 153);
// The name of a plan its employee never saved.
const QColor NotHandedInColor(110, 110, 110);

QFont Font(double size, bool bold = false)
{
    QFont font(QStringLiteral("Arial"));
    // A pixel size is measured in the painter's own units, here tenths of a millimetre, so text
    // scales with the page and not with the device's resolution. It is a whole number: 24.5
    // becomes 24.
    font.setPixelSize(int(size));
    font.setBold(bold);
    return font;
}

QString Text(std::string_view utf8)
{
    return QString::fromUtf8(utf8.data(), qsizetype(utf8.size()));
}

QString MonthName(unsigned month)
{
    // Months is indexed by the month's own number, 1 to 12, while the weekday names below count
    // from 0.
    return Text(TCalendarNames::Months[int(month)]);
}

// A weekday's short name; its first letter heads a narrow column.
QString DayName(int weekdayIndex)
{
    return Text(TCalendarNames::WeekdaysShort[std::size_t(weekdayIndex)]);
}

QString EmployeeName(const TPlanYear& plan)
{
    // Trimming removes the blank that is left over when the name or the surname is empty.
    QString name = Text(plan.Name + " " + plan.Surname).trimmed();
    if (!plan.IdEmployee.empty()) name += QStringLiteral(" (%1)").arg(Text(plan.IdEmployee));
    return name;
}

// The same to be wrapped: a line may end after a hyphen of the name, but
// the id stays in one piece.
QString WrappableName(const TPlanYear& plan)
{
    QString name = Text(plan.Name + " " + plan.Surname).trimmed();
    // The zero-width space allows a line break without showing. It is put in before the id is
    // appended, so the id's hyphens are not touched by it.
    name.replace(u'-', QStringLiteral("-\u200B"));
    if (!plan.IdEmployee.empty()) {
        QString id = Text(plan.IdEmployee);
        // A no-break space and a no-break hyphen look like the plain ones but give the wrapping no
        // place to split the id.
        id.replace(u' ', QChar(0x00A0));
        id.replace(u'-', QChar(0x2011));
        name += QStringLiteral(" (%1)").arg(id);
    }
    return name;
}

// Monday = 0 .. Sunday = 6.
int WeekdayIndex(int year, unsigned month, unsigned day)
{
    const weekday w{sys_days{year_month_day{std::chrono::year{year}, std::chrono::month{month}, std::chrono::day{day}}}};
    // chrono counts from Sunday = 0, so Sunday gives (0 + 6) % 7 = 6 and Monday (1 + 6) % 7 = 0.
    return int((w.c_encoding() + 6) % 7);
}

int DaysIn(int year, unsigned month)
{
    return int(unsigned(year_month_day_last{std::chrono::year{year}, month_day_last{std::chrono::month{month}}}.day()));
}

// A cell's colour as the year calendar paints it, in the column of
// `weekdayIndex`; a cell without a day has its column's colour.
QColor CellColor(int weekdayIndex, const TDayState& cell)
{
    return QColorOf(YearCalendarColor(ShadeOf(weekdayIndex, cell)));
}

// The team page's marks beside a name.
const QString MarkNoRest = QStringLiteral("<14");
// Both marks are also put into the footer of the team page, which explains them, so the text
// beside a name and its explanation cannot differ.
const QString MarkCarriedOver = QStringLiteral("30.09");

QString LabourCodeMarks(const TPlanYear& plan)
{
    const TLabourCodeFindings found = CheckLabourCode(plan.LeaveYear());
    QStringList marks;
    if (!found.RestOf14Days) marks << MarkNoRest;
    if (!found.CarriedOverCovered) marks << MarkCarriedOver;
    return marks.join(u' ');
}

void Swatch(QPainter& p, double x, double y, const QColor& color, const QString& label, double size)
{
    p.setPen(QPen(GridColor, 2));
    p.setBrush(color);
    p.drawRect(QRectF(x, y, size * 1.4, size));
    p.setPen(Black);
    // The label's box starts one `size` above the swatch and is three high, so its middle falls on
    // the swatch's middle.
    p.drawText(QRectF(x + size * 1.4 + 12, y - size, 2000, size * 3), Qt::AlignLeft | Qt::AlignVCenter, label);
}

// Lays the legend out left to right; returns nothing, draws at `y`.
void Legend(QPainter& p, double x, double y, const std::vector<std::pair<QColor, QString>>& items, double size)
{
    p.setFont(Font(size));
    const QFontMetricsF metrics(p.font());
    for (const auto& [color, label] : items) {
        Swatch(p, x, y, color, label, size);
        // Repeats the swatch's width and the gap of 12 used in Swatch, then adds the label and 50
        // of space; a change there must be made here too. The label is measured in the font set
        // above, which Swatch draws with.
        x += size * 1.4 + 12 + metrics.horizontalAdvance(label) + 50;
    }
}

// Maps tenths of a millimetre of a page of `width` x `height` onto `target`.
void MapPage(QPainter& p, const QRectF& target, double width, double height)
{
    // Moves before scaling, so the offset stays in the target's units. Width and height scale
    // separately, so a target of other proportions stretches the page. The caller must save and
    // restore the painter around this.
    p.translate(target.topLeft());
    p.scale(target.width() / width, target.height() / height);
}

// The team page's geometry, in tenths of a millimetre.
constexpr double TeamW = TYearPage::TeamWidthMm * Unit, TeamH = TYearPage::TeamHeightMm * Unit;
constexpr double Margin = 80;
constexpr double TableTop = 240;
constexpr double NameW = 500, LeftW = 110;
constexpr double MonthRowH = 40, DayRowH = 36, LetterRowH = 30;
constexpr double HeaderH = MonthRowH + DayRowH + LetterRowH;
constexpr double FooterH = 40;
// Rows of the employees and the count row share what the header and the
// footer leave.
constexpr double BodyH = TeamH - Margin - TableTop - HeaderH - FooterH;
// 7 points are 24.7 tenths of a millimetre: the smallest figure a row holds,
// and the lowest row that holds it; a small team's rows stop growing.
constexpr double PointsPerUnit = 72.0 / 254.0;
constexpr double MinFigure = 25;
constexpr double MinRowH = 36, MaxRowH = 70;
constexpr int MaxDaysInQuarter = 92;
// Every quarter uses the width that fits 92 days, so a day is equally wide on all pages; a first
// quarter of 90 or 91 days gives a slightly narrower table.
constexpr double DayW = (TeamW - 2 * Margin - NameW - LeftW) / MaxDaysInQuarter;

double RowFigure(double rowH)
{
    // A row of 36 would give 22.3 and is raised to 25, a row of 50 gives 31, and a row of 70 would
    // give 43.4 and is held at 32.
    return std::clamp(rowH * 0.62, MinFigure, 32.0);
}

// A figure in `cell`, squeezed sideways where it is wider than the cell, so
// that a narrow day column keeps a figure of full height.
void DrawFigure(QPainter& p, const QRectF& cell, const QString& text)
{
    const double width = QFontMetricsF(p.font()).horizontalAdvance(text);
    const double room = cell.width() * 0.92;
    if (width <= room) {
        p.drawText(cell, Qt::AlignCenter, text);
        return;
    }
    // The origin moves to the cell's middle so that the squeeze keeps the figure centred. For a
    // text 40 wide in a cell of 25, room is 23 and the sideways scale 0.575; the height is
    // unchanged.
    p.save();
    p.translate(cell.center());
    p.scale(room / width, 1);
    p.drawText(QRectF(-width / 2 - 1, -cell.height() / 2, width + 2, cell.height()), Qt::AlignCenter, text);
    p.restore();
}

// The largest size up to `most` at which every text of `texts` fits `width`
// with a little room either side.
double FittingSize(const QStringList& texts, double width, double most, bool bold = false)
{
    double size = most;
    for (; size > 8; size -= 1) {
        const QFontMetricsF metrics(Font(size, bold));
        bool fits = true;
        // The 4 units kept back are the room at the sides, 2 on each when the text is centred. The
        // search stops at size 8 even if the texts still do not fit.
        for (const QString& text : texts) fits = fits && metrics.horizontalAdvance(text) <= width - 4;
        if (fits) break;
    }
    return size;
}

// The name in `cell`, whole: on one line where it fits, else wrapped at its
// blanks and hyphens, else smaller, so that no name or id is ever cut.
void DrawName(QPainter& p, const QRectF& cell, const QString& name, double most, bool italic)
{
    const int flags = Qt::AlignLeft | Qt::AlignVCenter | Qt::TextWordWrap;
    const QString& text = name;
    double size = most;
    for (; size > 8; size -= 0.5) {
        QFont font = Font(size);
        font.setItalic(italic);
        // Measured with the same flags and font as the drawing below, so the wrapping that was
        // tested is the wrapping that is drawn.
        const QRectF needed = QFontMetricsF(font).boundingRect(cell, flags, text);
        if (needed.height() <= cell.height() && needed.width() <= cell.width()) break;
    }
    QFont font = Font(size);
    font.setItalic(italic);
    p.setFont(font);
    // Size 8 is reached only when no larger one fitted; then a line may break inside a word as
    // well.
    p.drawText(cell, flags | Qt::TextWrapAnywhere * (size <= 8), text);
}

}  // namespace

int TYearPage::RowsPerTeamPage()
{
    // The count row takes a row's room too.
    return int(BodyH / MinRowH) - 1;
}

// Splits the team into the fewest slices that fit and then evens them out. If a page could hold 40
// rows, 41 employees would need 2 slices of (41 + 1) / 2 = 21 rows, so the pages get 21 and 20
// names instead of 40 and 1.
TYearPage::TTeamLayout TYearPage::TeamLayout(const TTeamYear& team)
{
    const int most = RowsPerTeamPage();
    // A team without plans counts as one employee, which keeps the divisions below from dividing
    // by zero and still gives one page for each quarter.
    const int employees = std::max(1, int(team.Plans.size()));
    const int slices = (employees + most - 1) / most;
    const int rows = (employees + slices - 1) / slices;
    // Rows never exceed what a page can hold, so the height does not fall below MinRowH. The extra
    // one is the count row.
    const double rowH = std::min(MaxRowH, BodyH / double(rows + 1));
    return {slices, rows, rowH / Unit, RowFigure(rowH) * PointsPerUnit};
}

int TYearPage::TeamPageCount(const TTeamYear& team)
{
    // One set of slices for each of the four quarters.
    return 4 * TeamLayout(team).Slices;
}

// Draws page `index`, counted from 0 and below TeamPageCount. All slices of a quarter come before
// the next quarter: with 2 slices, index 5 is quarter 2 (July to September) and slice 1, the
// second part of the team.
void TYearPage::DrawTeamPage(QPainter& p, const QRectF& target, const TTeamYear& team, int index)
{
    const TTeamLayout layout = TeamLayout(team);
    const int rowsPerPage = layout.RowsPerPage;
    const int slices = layout.Slices;
    const double RowH = layout.RowHeightMm * Unit;
    const double figure = RowFigure(RowH);
    const int quarter = index / slices;
    const int slice = index % slices;
    const std::size_t firstRow = std::size_t(slice) * std::size_t(rowsPerPage);
    // The inner min keeps the unsigned subtraction from wrapping round when firstRow lies past the
    // end; an empty team gets 0 rows.
    const std::size_t rows = std::min(team.Plans.size() - std::min(team.Plans.size(), firstRow), std::size_t(rowsPerPage));
    const unsigned firstMonth = unsigned(quarter) * 3 + 1;
    // Counted over the whole team and not just this slice, so each page of a quarter shows the
    // same totals and conflicts.
    const auto counts = AwayCounts(team.Plans);
    const year_month_day jan1{std::chrono::year{team.Year}, January, std::chrono::day{1}};
    // Only the year can make 1 January invalid. Returning before save() keeps save and restore
    // paired.
    if (!jan1.ok()) return;

    p.save();
    MapPage(p, target, TeamW, TeamH);
    p.setRenderHint(QPainter::Antialiasing, false);

    // Title and page.
    p.setPen(Black);
    p.setFont(Font(50, true));
    p.drawText(QRectF(Margin, Margin - 20, 1800, 80), Qt::AlignLeft | Qt::AlignVCenter,
               QStringLiteral("Plan urlopów na rok %1").arg(team.Year));
    p.setFont(Font(30));
    p.drawText(QRectF(TeamW - Margin - 1200, Margin - 20, 1200, 80), Qt::AlignRight | Qt::AlignVCenter,
               QStringLiteral("%1 – %2 %3, strona %4 z %5")
                   .arg(MonthName(firstMonth), MonthName(firstMonth + 2))
                   .arg(team.Year)
                   .arg(index + 1)
                   .arg(TeamPageCount(team)));
    std::vector<std::pair<QColor, QString>> legend = {
        {SelectedColor, QStringLiteral("urlop")},
        {UnchangeableSelectedColor, QStringLiteral("urlop niezmienialny")},
        {UnchangeableColor, QStringLiteral("dzień niezmienialny, niewybrany")},
        {SaturdayColor, QStringLiteral("sobota")},
        {SundayColor, QStringLiteral("niedziela")},
        {HolidayColor, QStringLiteral("święto w dzień powszedni")},
    };
    // A negative MaxAway means no limit: there is no legend entry and isConflict is false for each
    // day.
    if (team.MaxAway >= 0)
        legend.emplace_back(ConflictColor, QStringLiteral("nieobecnych więcej niż %1").arg(team.MaxAway));
    Legend(p, Margin, 175, legend, 26);

    // Day columns of the quarter.
    struct TColumn {
        unsigned Month, Day;
        int Weekday;
        double X;
        bool Holiday;  // a public holiday on a weekday
    };
    const auto holidays = TPolishHolidays::Of(team.Year);
    std::vector<TColumn> columns;
    // x runs on through all three months and ends at the right edge of the last day, where the
    // column of days left begins.
    double x = Margin + NameW;
    for (unsigned m = firstMonth; m < firstMonth + 3; ++m)
        for (int d = 1; d <= DaysIn(team.Year, m); ++d, x += DayW) {
            const int weekday = WeekdayIndex(team.Year, m, unsigned(d));
            const year_month_day date{std::chrono::year{team.Year}, std::chrono::month{m}, std::chrono::day{unsigned(d)}};
            // A holiday on a Saturday or Sunday is not flagged, so that column keeps its weekend
            // colour.
            const bool holiday = weekday < 5 && std::find(holidays.begin(), holidays.end(), date) != holidays.end();
            columns.push_back({m, unsigned(d), weekday, x, holiday});
        }
    // Day numbers and counts at one size that keeps two figures apart in a
    // day's column.
    const double dayFigure = FittingSize({QStringLiteral("30"), QStringLiteral("88")}, DayW, MinFigure, true);
    const double tableRight = x;
    const double bodyTop = TableTop + HeaderH;
    // The count row follows the last row of this slice directly, so it sits higher on a page with
    // fewer names.
    const double countTop = bodyTop + double(rows) * RowH;
    const auto isConflict = [&](const TColumn& c) {
        // The limit itself is still allowed: with MaxAway 2, the third person away makes the
        // conflict.
        return team.MaxAway >= 0 && counts[c.Month - 1][c.Day - 1] > team.MaxAway;
    };

    // Header: month names, day numbers, weekday letters.
    p.setPen(QPen(GridColor, 2));
    for (unsigned m = firstMonth; m < firstMonth + 3; ++m) {
        // Always finds a column, as the columns were built from these same three months.
        const auto first = std::find_if(columns.begin(), columns.end(), [m](const TColumn& c) { return c.Month == m; });
        const QRectF r(first->X, TableTop, DayW * DaysIn(team.Year, m), MonthRowH);
        p.setPen(QPen(GridColor, 2));
        p.setBrush(TitleColor);
        p.drawRect(r);
        p.setPen(Black);
        p.setFont(Font(26, true));
        p.drawText(r, Qt::AlignCenter, MonthName(m));
    }
    for (const TColumn& c : columns) {
        const QRectF dayCell(c.X, TableTop + MonthRowH, DayW, DayRowH);
        const QRectF letterCell(c.X, TableTop + MonthRowH + DayRowH, DayW, LetterRowH);
        const QColor base = c.Holiday ? HolidayColor : CellColor(c.Weekday, {});
        p.setPen(QPen(GridColor, 2));
        // The conflict colour replaces the holiday or weekend colour in the day number's cell, and
        // the figure turns white to stay readable on it.
        p.setBrush(isConflict(c) ? ConflictColor : base);
        p.drawRect(dayCell);
        p.setBrush(HeaderColor);
        p.drawRect(letterCell);
        p.setPen(isConflict(c) ? White : Black);
        p.setFont(Font(dayFigure, isConflict(c)));
        DrawFigure(p, dayCell, QString::number(c.Day));
        p.setPen(White);
        p.setFont(Font(22, true));
        p.drawText(letterCell, Qt::AlignCenter, DayName(c.Weekday).left(1));
    }
    p.setPen(Black);
    p.setFont(Font(22, true));
    p.drawText(QRectF(Margin, TableTop, NameW - 10, HeaderH), Qt::AlignLeft | Qt::AlignBottom,
               QStringLiteral("Pracownik"));
    const QString leftHeader = QStringLiteral("Pozostało");
    p.setFont(Font(FittingSize({leftHeader}, LeftW, 22, true), true));
    p.drawText(QRectF(tableRight, TableTop, LeftW, HeaderH), Qt::AlignCenter | Qt::AlignBottom, leftHeader);

    // One row per employee.
    for (std::size_t r = 0; r < rows; ++r) {
        const TPlanYear& plan = team.Plans[firstRow + r];
        const double y = bodyTop + double(r) * RowH;
        // Names keep one size: a small team's long names still fit.
        p.setFont(Font(MinFigure));
        const QFontMetricsF metrics(p.font());
        // Beside the name, what the labour code asks that the plan misses.
        const QString marks = LabourCodeMarks(plan);
        // The marks take their width plus 10 from the name's cell, so the two never overlap: marks
        // 60 wide leave the name 490 - 70 = 420.
        const double marksW = marks.isEmpty() ? 0 : metrics.horizontalAdvance(marks) + 10;
        const QRectF nameCell(Margin, y, NameW - 10 - marksW, RowH);
        p.setPen(plan.HandedIn() ? Black : NotHandedInColor);
        DrawName(p, nameCell, WrappableName(plan), MinFigure, !plan.HandedIn());
        // DrawName leaves its own font on the painter, perhaps smaller or italic, while the marks
        // were measured in this one.
        p.setFont(Font(MinFigure));
        if (!marks.isEmpty()) {
            p.setPen(ConflictColor);
            p.drawText(QRectF(Margin, y, NameW - 10, RowH), Qt::AlignRight | Qt::AlignVCenter, marks);
        }
        p.setPen(QPen(GridColor, 2));
        for (const TColumn& c : columns) {
            // A chosen or unchangeable day shows that state even on a holiday; the holiday colour
            // fills only days without either.
            const bool marked = plan.IsChosen(c.Month, c.Day) || plan.IsUnchangeable(c.Month, c.Day);
            p.setBrush(c.Holiday && !marked ? HolidayColor : CellColor(c.Weekday, plan.DayState(c.Month, c.Day)));
            p.drawRect(QRectF(c.X, y, DayW, RowH));
        }
        p.setPen(plan.OverLimit() ? ConflictColor : Black);
        p.setFont(Font(figure, plan.OverLimit()));
        DrawFigure(p, QRectF(tableRight, y, LeftW, RowH), QString::number(plan.Left()));
    }

    // How many are away each day; a conflict in its colour.
    p.setPen(Black);
    p.setFont(Font(figure, true));
    p.drawText(QRectF(Margin, countTop, NameW - 10, RowH), Qt::AlignLeft | Qt::AlignVCenter,
               QStringLiteral("Nieobecnych"));
    for (const TColumn& c : columns) {
        const int count = counts[c.Month - 1][c.Day - 1];
        const QRectF cell(c.X, countTop, DayW, RowH);
        p.setPen(QPen(GridColor, 2));
        p.setBrush(isConflict(c) ? ConflictColor : White);
        p.drawRect(cell);
        // A day with nobody away keeps its empty cell, so the days with absences stand out.
        if (count == 0) continue;
        p.setPen(isConflict(c) ? White : Black);
        // As the day numbers above: a larger figure would touch its neighbours.
        p.setFont(Font(dayFigure, isConflict(c)));
        DrawFigure(p, cell, QString::number(count));
    }

    // Month borders and conflict columns over the cells.
    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(Black, 4));
    for (const TColumn& c : columns)
        if (c.Day == 1) p.drawLine(QPointF(c.X, TableTop), QPointF(c.X, countTop + RowH));
    p.drawLine(QPointF(tableRight, TableTop), QPointF(tableRight, countTop + RowH));
    p.drawLine(QPointF(Margin + NameW, countTop), QPointF(tableRight, countTop));
    p.setPen(QPen(ConflictColor, 4));
    // The outline starts below the month names and runs down through the count row.
    for (const TColumn& c : columns)
        if (isConflict(c)) p.drawRect(QRectF(c.X, TableTop + MonthRowH, DayW, countTop + RowH - TableTop - MonthRowH));

    p.setPen(Black);
    p.setFont(Font(MinFigure));
    // The box starts 20 units below the lowest point the table can reach. Both texts share it, one
    // at each end.
    const QRectF footer(Margin, TeamH - Margin - FooterH + 20, TeamW - 2 * Margin, FooterH);
    p.drawText(footer, Qt::AlignRight, QStringLiteral("Pracowników: %1").arg(team.Plans.size()));
    p.drawText(footer, Qt::AlignLeft,
               QStringLiteral("%1 brak 14 kolejnych dni odpoczynku (art. 162 KP)    "
                              "%2 urlop zaległy niewybrany do 30 września (art. 168 KP)    "
                              "kursywą: plan nie oddany (pracownik go nie zapisał)")
                   .arg(MarkNoRest, MarkCarriedOver));
    p.restore();
}

// Draws one employee's year from top to bottom: title, name, figures, twelve months, legend,
// periods and signature lines. Positions are fixed in tenths of a millimetre, so a taller month
// block moves the legend and the periods down towards the signature lines, which are placed from
// the bottom edge.
void TYearPage::DrawEmployeePage(QPainter& p, const QRectF& target, const TPlanYear& plan)
{
    constexpr double W = EmployeeWidthMm * Unit, H = EmployeeHeightMm * Unit;
    constexpr double M = 120;
    p.save();
    MapPage(p, target, W, H);
    p.setRenderHint(QPainter::Antialiasing, false);

    p.setPen(Black);
    p.setFont(Font(60, true));
    p.drawText(QRectF(M, M, W - 2 * M, 90), Qt::AlignLeft | Qt::AlignVCenter,
               QStringLiteral("Grafik urlopowy na rok %1").arg(plan.Year));
    p.setFont(Font(44, true));
    p.drawText(QRectF(M, M + 100, W - 2 * M, 70), Qt::AlignLeft | Qt::AlignVCenter, EmployeeName(plan));

    // The figures, paired as in the editing window.
    const struct {
        const char* label;
        std::int32_t value;
        double x, y;
    } figures[] = {
        {"Urlop należny:", plan.DaysDue, M, M + 190},
        {"Urlop zaległy:", plan.DaysCarried, M, M + 240},
        {"Urlopu do wykorzystania łącznie:", plan.Available(), M + 900, M + 190},
        {"Pozostało:", plan.Left(), M + 900, M + 240},
    };
    for (const auto& f : figures) {
        // Set anew for each figure, as a negative value leaves the conflict colour on the painter.
        p.setPen(Black);
        p.setFont(Font(32));
        const QString label = QString::fromUtf8(f.label);
        p.drawText(QRectF(f.x, f.y, 700, 50), Qt::AlignLeft | Qt::AlignVCenter, label);
        // Measured before the font turns bold, as the label is drawn in the regular one; the value
        // starts 15 units after it.
        const double labelW = QFontMetricsF(p.font()).horizontalAdvance(label);
        p.setFont(Font(32, true));
        if (f.value < 0) p.setPen(ConflictColor);
        p.drawText(QRectF(f.x + labelW + 15, f.y, 300, 50), Qt::AlignLeft | Qt::AlignVCenter, QString::number(f.value));
    }

    // Twelve months, three to a row.
    constexpr double GridTop = 460, GapX = 60, GapY = 50;
    constexpr double BlockW = (W - 2 * M - 2 * GapX) / 3;
    // Six weeks are enough for any month: 31 days beginning on a Sunday take 6 + 31 = 37 of the 42
    // slots.
    constexpr double TitleH = 50, NamesH = 46, WeekH = 58;
    constexpr double BlockH = TitleH + NamesH + 6 * WeekH;
    constexpr double CellW = BlockW / 7;
    const year_month_day jan1{std::chrono::year{plan.Year}, January, std::chrono::day{1}};
    // For a year chrono cannot hold, the months are left out and the rest of the page is still
    // drawn.
    for (unsigned m = 1; m <= 12 && jan1.ok(); ++m) {
        // The remainder gives the column and the quotient the row: May is (5 - 1) % 3 = 1 and (5 -
        // 1) / 3 = 1, the middle of the second row.
        const double bx = M + double((m - 1) % 3) * (BlockW + GapX);
        const double by = GridTop + double((m - 1) / 3) * (BlockH + GapY);
        p.setPen(QPen(GridColor, 2));
        p.setBrush(TitleColor);
        p.drawRect(QRectF(bx, by, BlockW, TitleH));
        p.setPen(Black);
        p.setFont(Font(30, true));
        p.drawText(QRectF(bx, by, BlockW, TitleH), Qt::AlignCenter, MonthName(m));
        for (int c = 0; c < 7; ++c) {
            const QRectF cell(bx + c * CellW, by + TitleH, CellW, NamesH);
            p.setPen(QPen(GridColor, 2));
            p.setBrush(HeaderColor);
            p.drawRect(cell);
            p.setPen(White);
            p.setFont(Font(26, true));
            p.drawText(cell, Qt::AlignCenter, DayName(c));
        }
        const int first = WeekdayIndex(plan.Year, m, 1);
        for (int slot = 0; slot < 42; ++slot) {
            const int column = slot % 7, row = slot / 7;
            // In a month that begins on a Wednesday, first is 2, so slot 2 is day 1 and slot 0
            // gives -1, which is no day.
            const int day = slot - first + 1;
            const QRectF cell(bx + column * CellW, by + TitleH + NamesH + row * WeekH, CellW, WeekH);
            const bool isDay = day >= 1 && day <= DaysIn(plan.Year, m);
            p.setPen(QPen(GridColor, 2));
            // DayState is asked only for real days, so a negative number is never turned into a
            // huge unsigned one. Slots outside the month get their column's plain colour and no
            // number.
            p.setBrush(CellColor(column, isDay ? plan.DayState(m, unsigned(day)) : TDayState{}));
            p.drawRect(cell);
            if (!isDay) continue;
            const bool chosen = plan.IsChosen(m, unsigned(day));
            p.setPen(plan.IsFree(m, unsigned(day)) ? FreeNumberColor : Black);
            p.setFont(Font(28, chosen));
            p.drawText(cell, Qt::AlignCenter, QString::number(day));
        }
    }

    // Just below the fourth row of months: four blocks, the three gaps between them and 50 more.
    double y = GridTop + 4 * BlockH + 3 * GapY + 50;
    Legend(p, M, y, {{SelectedColor, QStringLiteral("Dni urlopu")},
                     {UnchangeableSelectedColor, QStringLiteral("Dni niezmienialne")}},
           28);
    y += 70;
    p.setPen(Black);
    p.setFont(Font(28));
    // A plan without chosen days gives an empty text, and the line below then says "brak".
    const QString periods = Text(plan.PeriodsText());
    p.drawText(QRectF(M, y, W - 2 * M, 120), Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap,
               QStringLiteral("Okresy urlopu: %1").arg(periods.isEmpty() ? QStringLiteral("brak") : periods));

    // Lines for the signatures.
    const double lineY = H - M - 80;
    const double lineW = 700;
    p.setPen(QPen(Black, 3));
    p.drawLine(QPointF(M, lineY), QPointF(M + lineW, lineY));
    p.drawLine(QPointF(W - M - lineW, lineY), QPointF(W - M, lineY));
    p.setFont(Font(26));
    p.drawText(QRectF(M, lineY + 10, lineW, 40), Qt::AlignCenter, QStringLiteral("data i podpis pracownika"));
    p.drawText(QRectF(W - M - lineW, lineY + 10, lineW, 40), Qt::AlignCenter,
               QStringLiteral("data i podpis przełożonego"));
    p.restore();
}
