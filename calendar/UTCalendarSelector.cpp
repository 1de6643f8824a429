#include "UTCalendarSelector.h"

#include <QCheckBox>
#include <QFrame>
#include <QPainter>
#include <QSignalBlocker>
#include <QStyle>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>

#include <QKeyEvent>
#include <QStringList>

bool MarkingUnchangeable = false;

namespace {

template <std::size_t N>
std::array<QString, N> Texts(const std::array<std::string_view, N>& utf8)
{
    std::array<QString, N> texts;
    for (std::size_t i = 0; i < N; ++i) texts[i] = QString::fromUtf8(utf8[i].data(), qsizetype(utf8[i].size()));
    return texts;
}

}  // namespace

const std::array<QString, 7> DayNames = Texts(TCalendarNames::WeekdaysShort);
const TRangeArray<QString, 1, 12> MonthNames = {Texts(TCalendarNames::Months.Items)};

namespace {

// For the dates a reader says and a tooltip shows.
const std::array<QString, 7> WeekdayNames = Texts(TCalendarNames::Weekdays);
const TRangeArray<QString, 1, 12> MonthGenitives = {Texts(TCalendarNames::MonthGenitives.Items)};

// Today's outline, in the red of an overdrawn count.
constexpr TColor TodayColor = TCalendarPalette::Red;

// Grid geometry: 7 x 7 cells of 40 x 20 pixels, one pixel apart.
constexpr int GridColumns = 7;
constexpr int GridRows = 7;
constexpr int CellWidth = 40;
constexpr int CellHeight = 20;
constexpr int GridWidth = 290;
constexpr int GridHeight = 147;

// Day controls inside a cell.
constexpr int LabelLeft = 3;
constexpr int LabelTop = 5;
constexpr int LabelWidthShort = 18;  // the label is this much narrower than the cell
constexpr int LabelHeight = 13;
constexpr int BoxFromRight = 15;
constexpr int BoxSize = 13;

void SetFontStyles(QWidget* widget, TFontStyles styles)
{
    if (FontStylesOf(widget->font()) == styles) return;
    QFont font = widget->font();
    ApplyFontStyles(font, styles);
    widget->setFont(font);
}

}  // namespace

TDayLabel::TDayLabel(QWidget* parent) : TStaticText(parent)
{
    // No WA_OpaquePaintEvent: opaque labels would cut the grid's paint and flush
    // regions into hundreds of pieces, which costs Qt far more than it spares.
}

void TDayLabel::SetColor(TColor color)
{
    if (color == Color) return;
    Color = color;
    update();
}

void TDayLabel::paintEvent(QPaintEvent* /*event*/)
{
    // What QLabel paints for a one-line plain text without frame or margin,
    // on the label's own colour rather than a palette of its own.
    QPainter painter(this);
    painter.fillRect(rect(), ToQColor(Color));
    style()->drawItemText(&painter, contentsRect(), int(alignment()) | Qt::TextForceLeftToRight, palette(),
                          isEnabled(), text(), foregroundRole());
}

QString TeamDayText(std::uint32_t others, std::uint32_t teamSize, std::optional<std::uint32_t> limit)
{
    QString text = QStringLiteral("Nieobecni w zespole: %1 z %2").arg(others).arg(teamSize);
    if (limit) text += QStringLiteral("; limit %1").arg(*limit);
    return text;
}

namespace {

// Dark enough on every cell colour, the chosen yellow and the marked greens too.
const QColor TeamMarkColor(64, 64, 64);
const QColor TeamFullColor(176, 0, 0);

}  // namespace

void PaintTeamMark(QPainter& painter, const QRect& strip, std::uint32_t others, std::uint32_t most, bool full)
{
    if (full) {
        // A zigzag over the whole strip: a shape no count of blocks makes.
        QPolygonF zigzag;
        const qreal top = strip.top() + 0.5;
        const qreal bottom = strip.bottom() + 0.5;
        for (int x = 0, up = 0; x <= strip.width(); x += 2, up ^= 1)
            zigzag << QPointF(strip.left() + x, up ? top : bottom);
        painter.save();
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(QPen(TeamFullColor, 1.5));
        painter.drawPolyline(zigzag);
        painter.restore();
        return;
    }
    if (others == 0) return;
    // A block per colleague away, `most` of them filling the strip; blocks
    // too thin to part make one bar.
    const int fill = int(std::clamp<std::uint32_t>(most, 1, std::uint32_t(strip.width())));
    const int pitch = std::clamp(strip.width() / fill, 1, 6);
    const int block = pitch >= 3 ? pitch - 1 : pitch;
    const int count = std::min(int(others), fill);
    const int top = strip.top();
    const int height = strip.height();
    if (block == pitch)
        painter.fillRect(QRect(strip.left(), top, count * pitch, height), TeamMarkColor);
    else
        for (int i = 0; i < count; ++i) painter.fillRect(QRect(strip.left() + i * pitch, top, block, height), TeamMarkColor);
}

// ---------------------------------------------------------------- month

TCalendarSelector::TCalendarSelector(QWidget* Host) : HostPanel(Host)
{
    OnDayChange = [this](bool ticked) { DefaultDayChange(ticked); };

    Grid = new TDrawGrid(Host);
    Grid->hide();
    Grid->ColCount = GridColumns;
    Grid->RowCount = GridRows;
    Grid->DefaultColWidth = CellWidth;
    Grid->DefaultRowHeight = CellHeight;
    QPalette palette = Grid->palette();
    palette.setColor(QPalette::Window, Host->palette().color(Host->backgroundRole()));
    Grid->setPalette(palette);
    Grid->resize(GridWidth, GridHeight);
    Grid->OnDrawCell = [this](int col, int row, const QRect& rect, QPainter& painter) {
        DrawDayCell(col, row, rect, painter);
    };
}

TCalendarSelector::~TCalendarSelector()
{
    FreeDayControls();
    delete Grid;
}

void TCalendarSelector::ShowMonth(bool readOnly)
{
    LayOutMonth();
    ReadOnly = readOnly;
    SyncDayControls();
    Grid->show();
    HostPanel->show();
}

void TCalendarSelector::HideMonth()
{
    FocusColumn = FocusRow = -1;
    Grid->hide();
    HostPanel->hide();
    FreeDayControls();
}

QString TCalendarSelector::DayControlName(QChar kind, int column, int row) const
{
    // Made some 1,500 times for each shown year: one allocation, not five.
    char name[48];
    const int length = std::snprintf(name, sizeof name, "%c%d%d%d%d", char(kind.toLatin1()), column, row,
                                     int(Month), int(Year));
    return QString::fromLatin1(name, qsizetype(length));
}

void TCalendarSelector::FreeDayControls()
{
    DayControlsMade = false;
    if (!HostPanel) return;
    for (int column = 0; column < GridColumns; ++column)
        for (int row = 1; row < GridRows; ++row) {
            delete FindComponent(HostPanel, DayControlName(u'c', column, row));
            delete FindComponent(HostPanel, DayControlName(u'l', column, row));
        }
}

TCalendarSelector::TCellLook TCalendarSelector::LookOf(int column, int row) const
{
    const TDayState& cell = Cells[column][row];
    switch (ShadeOf(column, cell)) {
    case TCellShade::Saturday: return {SaturdayColor, SaturdayFontStyle};
    case TCellShade::Sunday: return {SundayColor, SundayFontStyle};
    case TCellShade::Empty: return {EmptyCellColor, 0};
    case TCellShade::Day: return {DayColor, DayFontStyle};
    case TCellShade::Selected: return {SelectedColor, SelectedFontStyle};
    case TCellShade::UnchangeableSelected: return {UnchangeableSelectedColor, SelectedFontStyle};
    case TCellShade::Unchangeable: break;
    }
    // An unchangeable day that is not chosen keeps its column's font.
    const TFontStyles style = column == 5 ? SaturdayFontStyle : column == 6 ? SundayFontStyle : DayFontStyle;
    return {UnchangeableColor, style};
}

void TCalendarSelector::SyncDayControls()
{
    // Week by week, Monday first: the controls are made, and a screen
    // reader meets them, in date order.
    const bool fresh = !DayControlsMade;
    for (int row = 1; row < GridRows; ++row)
        for (int column = 0; column < GridColumns; ++column) SyncDayControl(column, row, fresh);
}

void TCalendarSelector::SyncDayControl(int column, int row, bool fresh)
{
    const TDayState& cell = Cells[column][row];
    if (cell.Day == 0) return;
    const QRect rect = Grid->CellRect(column, row).translated(Grid->pos());
    const TCellLook look = LookOf(column, row);

    const QString labelName = DayControlName(u'l', column, row);
    // A month without day controls yet: nothing to look for.
    auto* label = fresh ? nullptr : dynamic_cast<TDayLabel*>(FindComponent(HostPanel, labelName));
    if (!label) {
        DayControlsMade = true;
        label = new TDayLabel(HostPanel);
        label->setGeometry(rect.left() + LabelLeft, rect.top() + LabelTop, rect.width() - LabelWidthShort,
                           LabelHeight);
        label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        label->setObjectName(labelName);
        label->setText(QString::number(cell.Day) + u' ');
        label->setAccessibleName(DateText(cell.Day));
    }
    QString state = StateText(column, row);
    QString tip = state.isEmpty() ? label->accessibleName() : label->accessibleName() + u'\n' + state;
    if (Team && cell.Selectable) {
        const QString team = TeamDayText(Team->Others[std::size_t(cell.Day)], Team->TeamSize, Team->Limit);
        tip += u'\n' + team;
        state = state.isEmpty() ? team : state + QStringLiteral(". ") + team;
    }
    if (label->toolTip() != tip) {
        label->setToolTip(tip);
        label->setAccessibleDescription(state);
    }
    label->SetColor(look.Color);
    SetFontStyles(label, look.Style);
    disconnect(label, &TStaticText::clicked, this, nullptr);
    if (cell.Selectable && !ReadOnly)
        connect(label, &TStaticText::clicked, this, [this, label] { DayLabelClick(label); });
    label->show();

    if (!cell.Selectable) return;  // a free day has no box
    const QString boxName = DayControlName(u'c', column, row);
    auto* box = fresh ? nullptr : qobject_cast<QCheckBox*>(FindComponent(HostPanel, boxName));
    if (box) {
        const QSignalBlocker detached(box);
        box->setChecked(cell.Selected);
    } else {
        auto* dayBox = new TCheckBox(HostPanel);
        box = dayBox;
        // Centred vertically, a half going to the even neighbour (6 in a 20-pixel row).
        const int top = int(std::nearbyint((rect.height() - 7) * 0.5));
        box->setGeometry(rect.left() + rect.width() - BoxFromRight, rect.top() + top, BoxSize, BoxSize);
        box->setObjectName(boxName);
        box->setChecked(cell.Selected);
        // Tab passes the calendar by; the owner leads the keyboard in and the arrows move within.
        box->setFocusPolicy(Qt::ClickFocus);
        box->setAccessibleName(label->accessibleName());
        const int day = cell.Day;
        dayBox->OnKey = [this, day](const QKeyEvent& event) { return OnDayKey && OnDayKey(*this, day, event); };
        dayBox->OnFocusChange = [this, dayBox, column, row, day] {
            const bool focused = dayBox->hasFocus();
            FocusColumn = focused ? column : -1;
            FocusRow = focused ? row : -1;
            Grid->UpdateCell(column, row);
            if (focused && OnDayFocus) OnDayFocus(*this, day);
        };
        // Attached after the state is set, so that making a box never counts as a click.
        connect(box, &QCheckBox::toggled, this, [this, box] { DayCheckClick(box); });
    }
    if (box->toolTip() != tip) {
        box->setToolTip(tip);
        box->setAccessibleDescription(state);
    }
    box->show();
}

void TCalendarSelector::DrawDayCell(int ACol, int ARow, const QRect& Rect, QPainter& Canvas)
{
    if (ARow != 0) {
        Canvas.fillRect(Rect, ToQColor(LookOf(ACol, ARow).Color));
        const TDayState& cell = Cells[ACol][ARow];
        // In the margin over the day's label and box, which it never covers.
        if (Team && cell.Selectable && cell.Day != 0)
            PaintTeamMark(Canvas, QRect(Rect.left() + LabelLeft, Rect.top() + 1, Rect.width() - 2 * LabelLeft, LabelTop - 1),
                          Team->Others[std::size_t(cell.Day)], Team->MostShown(), Team->Full(cell.Day));
        // Around the day's label and box, in the cell's free margin.
        if (Today != 0 && Cells[ACol][ARow].Day == Today) {
            Canvas.setPen(ToQColor(TodayColor));
            Canvas.drawRect(Rect.adjusted(0, 0, -1, -1));
        }
        if (ACol == FocusColumn && ARow == FocusRow) {
            Canvas.setPen(QPen(Grid->palette().color(QPalette::WindowText), 1, Qt::DotLine));
            Canvas.drawRect(Rect.adjusted(1, 1, -2, -2));
        }
        return;
    }
    QFont font = Grid->font();
    ApplyFontStyles(font, HeaderFontStyle);
    Canvas.setFont(font);
    Canvas.setPen(ToQColor(HeaderFontColor));
    Canvas.fillRect(Rect, ToQColor(HeaderColor));
    const QFontMetrics metrics = Canvas.fontMetrics();
    const QString& text = DayNames[std::size_t(ACol)];
    const int x = Rect.left() + (Rect.width() - metrics.horizontalAdvance(text)) / 2;
    const int y = Rect.top() + (Rect.height() - metrics.height()) / 2;
    Canvas.drawText(x, y + metrics.ascent(), text);
}

void TCalendarSelector::DayLabelClick(TStaticText* Sender)
{
    QString boxName = Sender->objectName();
    boxName[0] = u'c';
    if (auto* box = qobject_cast<TCheckBox*>(FindComponent(HostPanel, boxName))) {
        box->ClickModifiers = Sender->ClickModifiers;
        box->toggle();
        box->ClickModifiers = {};
    }
}

void TCalendarSelector::DayCheckClick(QCheckBox* Sender)
{
    const QString name = Sender->objectName();
    const int column = name[1].digitValue();
    const int row = name[2].digitValue();
    const bool ticked = Sender->isChecked();
    // In a read-only month the box's new state is undone: keep the old one.
    const bool value = ReadOnly ? !ticked : ticked;
    if (!MarkingUnchangeable && !ReadOnly && OnDayClick) {
        const auto* box = qobject_cast<TCheckBox*>(Sender);
        const bool shift = box && box->ClickModifiers.testFlag(Qt::ShiftModifier);
        if (OnDayClick(*this, Cells[column][row].Day, ticked, shift)) {
            if (OnEdited) OnEdited();
            return;
        }
    }
    if (MarkingUnchangeable) {
        InvertUnchangeable(column, row);
    } else {
        // The owner hears of the change before the month's data changes.
        if (!ReadOnly) OnDayChange(ticked);
        SetSelected(column, row, value);
    }
    // Only this day changed: every other cell and its controls already match
    // their data, so bringing this one back in line and redrawing it shows
    // what a redraw of the whole grid would. The box repaints itself at once
    // after this handler, and the cell is painted in the same pass.
    SyncDayControl(column, row);
    Grid->UpdateCell(column, row);
    if (!ReadOnly && OnEdited) OnEdited();
}

void TCalendarSelector::DefaultDayChange(bool /*Ticked*/) {}

QString TCalendarSelector::DateText(int day) const
{
    const std::chrono::year_month_day date{std::chrono::year(Year), std::chrono::month(unsigned(Month)),
                                           std::chrono::day(unsigned(day))};
    const unsigned weekday = std::chrono::weekday(std::chrono::sys_days(date)).iso_encoding();  // 1 = Monday
    return WeekdayNames[weekday - 1] + QStringLiteral(", ") + QString::number(day) + u' ' + MonthGenitives[Month] +
           u' ' + QString::number(Year);
}

QString TCalendarSelector::StateText(int column, int row) const
{
    const TDayState& cell = Cells[column][row];
    QStringList parts;
    if (!cell.Selectable)
        parts << QStringLiteral("dzień wolny");
    else {
        if (cell.Selected) parts << QStringLiteral("dzień urlopu");
        if (cell.Unchangeable) parts << QStringLiteral("dzień niezmienialny");
    }
    if (cell.Day == Today) parts << QStringLiteral("dzisiaj");
    return parts.join(QStringLiteral(", "));
}

bool TCalendarSelector::CellOfDay(int day, int& column, int& row) const
{
    for (column = 0; column < GridColumns; ++column)
        for (row = 1; row < GridRows; ++row)
            if (Cells[column][row].Day == day && day != 0) return true;
    return false;
}

QCheckBox* TCalendarSelector::DayBox(int day) const
{
    int column = 0;
    int row = 0;
    if (!HostPanel || !CellOfDay(day, column, row)) return nullptr;
    return qobject_cast<QCheckBox*>(FindComponent(HostPanel, DayControlName(u'c', column, row)));
}

bool TCalendarSelector::IsWorkingDay(int day) const
{
    int column = 0;
    int row = 0;
    return CellOfDay(day, column, row) && Cells[column][row].Selectable && column < 5;
}

bool TCalendarSelector::SetDaySelected(int day, bool selected)
{
    int column = 0;
    int row = 0;
    if (!CellOfDay(day, column, row) || !Cells[column][row].Selectable || Cells[column][row].Selected == selected)
        return false;
    SetSelected(column, row, selected);
    SyncDayControl(column, row);
    Grid->UpdateCell(column, row);
    return true;
}

bool TCalendarSelector::SetDayUnchangeable(int day, bool unchangeable)
{
    int column = 0;
    int row = 0;
    if (!CellOfDay(day, column, row) || !Cells[column][row].Selectable ||
        Cells[column][row].Unchangeable == unchangeable)
        return false;
    InvertUnchangeable(column, row);
    SyncDayControl(column, row);
    Grid->UpdateCell(column, row);
    return true;
}

// ---------------------------------------------------------------- year

namespace {

// Month panels: four to a row, 286 x 147, with a 17-pixel title above each.
constexpr int YearColumns = 4;
constexpr int PanelWidth = 286;
constexpr int PanelHeight = 147;
constexpr int PanelLeft = 8;
constexpr int PanelTop = 26;
constexpr int PanelStepX = 295;
constexpr int PanelStepY = 173;
constexpr int TitleHeight = 17;

}  // namespace

TYearCalendarSelector::TYearCalendarSelector(QWidget* Host) : HostPanel(Host)
{
    OnDayChange = [this](bool ticked) { DefaultDayChange(ticked); };
    // The year's own defaults for the three settings whose month defaults are black.
    HeaderColor = TCalendarPalette::Header;
    UnchangeableColor = TCalendarPalette::Unchangeable;
    UnchangeableSelectedColor = TCalendarPalette::UnchangeableSelected;

    int column = 0;
    int row = 0;
    for (int m = 1; m <= 12; ++m) {
        auto* panel = new QFrame(Host);
        panel->setFrameStyle(QFrame::Panel | QFrame::Raised);
        // The button face, as the Window colour: the day labels inherit the role.
        SetBackground(panel, ToTColor(panel->palette().color(QPalette::Button)));
        panel->setGeometry(column * PanelStepX + PanelLeft, row * PanelStepY + PanelTop, PanelWidth,
                           PanelHeight);
        panel->show();
        MonthPanels[m] = panel;
        if (++column == YearColumns) {
            column = 0;
            ++row;
        }

        auto* title = new TStaticText(Host);
        title->setGeometry(panel->x(), panel->y() - TitleHeight, PanelWidth, TitleHeight);
        title->setAlignment(Qt::AlignCenter);
        SetBackground(title, TitleColor);
        SetFontColor(title, TitleFontColor);
        SetFontStyles(title, TitleFontStyle);
        title->setText(MonthNames[m]);
        title->show();
        MonthTitles[m] = title;

        Months[m] = std::make_unique<TCalendarSelector>(panel);
        static_cast<TCalendarSettings&>(*Months[m]) = *this;
        TCalendarSelector& month = *Months[m];
        month.OnDayClick = [this](TCalendarSelector& in, int day, bool ticked, bool shift) {
            return DayClick(in, day, ticked, shift);
        };
        month.OnDayKey = [this](TCalendarSelector& in, int day, const QKeyEvent& event) {
            return DayKey(in, day, event);
        };
        month.OnDayFocus = [this](TCalendarSelector& in, int day) { Current = QDate(in.Year, in.Month, day); };
        month.OnEdited = [this] {
            if (OnEdited) OnEdited();
        };
    }
}

TYearCalendarSelector::~TYearCalendarSelector()
{
    for (int m = 1; m <= 12; ++m) {
        Months[m].reset();
        delete MonthTitles[m];
        delete MonthPanels[m];
    }
}

void TYearCalendarSelector::ShowYear(bool readOnly)
{
    HostPanel->show();
    const QDate today = CurrentDate();
    Anchor = Current = QDate();
    for (int m = 1; m <= 12; ++m) {
        Months[m]->Today = today.year() == Months[m]->Year && today.month() == m ? today.day() : 0;
        Months[m]->OnDayChange = OnDayChange;
        Months[m]->ShowMonth(readOnly);
    }
}

void TYearCalendarSelector::HideYear()
{
    HostPanel->hide();
    for (int m = 1; m <= 12; ++m) Months[m]->HideMonth();
}

void TYearCalendarSelector::SetYearData(std::int32_t year, TYearDayStates days)
{
    for (int m = 1; m <= 12; ++m) Months[m]->SetMonthData(m, year, days[m]);
}

TYearDayStates TYearCalendarSelector::GetYearData() const
{
    TYearDayStates days;
    for (int m = 1; m <= 12; ++m) days[m] = Months[m]->GetMonthData();
    return days;
}

void TYearCalendarSelector::DefaultDayChange(bool /*Ticked*/) {}

void TYearCalendarSelector::SetTeamLoad(const std::vector<std::uint16_t>& others, std::uint32_t teamSize,
                                        std::optional<std::uint32_t> limit)
{
    std::size_t at = 0;
    for (int m = 1; m <= 12; ++m) {
        TTeamDays month;
        month.TeamSize = teamSize;
        month.Limit = limit;
        const int days = QDate(Months[m]->Year, m, 1).daysInMonth();
        for (int d = 1; d <= days && at < others.size(); ++d) month.Others[std::size_t(d)] = others[at++];
        Months[m]->Team = month;
    }
}

void TYearCalendarSelector::ClearTeamLoad()
{
    for (int m = 1; m <= 12; ++m) Months[m]->Team.reset();
}

void TYearCalendarSelector::TakeDayStates(const TYearDayStates& days)
{
    for (int m = 1; m <= 12; ++m)
        for (int d = 1; d <= 31; ++d) {
            Months[m]->SetDaySelected(d, days[m][d].Selected);
            Months[m]->SetDayUnchangeable(d, days[m][d].Unchangeable);
        }
}

QCheckBox* TYearCalendarSelector::BoxOf(const QDate& date) const
{
    if (!date.isValid() || date.year() != Months[date.month()]->Year) return nullptr;
    return Months[date.month()]->DayBox(date.day());
}

QCheckBox* TYearCalendarSelector::EntryBox() const
{
    if (QCheckBox* box = BoxOf(Current)) return box;
    if (QCheckBox* box = BoxOf(CurrentDate())) return box;
    for (int m = 1; m <= 12; ++m)
        for (int d = 1; d <= 31; ++d)
            if (QCheckBox* box = Months[m]->DayBox(d)) return box;
    return nullptr;
}

bool TYearCalendarSelector::DayClick(TCalendarSelector& month, int day, bool ticked, bool shift)
{
    const QDate clicked(month.Year, month.Month, day);
    const QDate anchor = Anchor;
    Anchor = clicked;
    if (!shift || !anchor.isValid() || anchor == clicked) return false;
    // Every changeable working day from the day last clicked to this one,
    // and this one whatever it is, takes this one's new state.
    int change = 0;
    const QDate first = std::min(anchor, clicked);
    const QDate last = std::max(anchor, clicked);
    for (QDate date = first; date <= last; date = date.addDays(1)) {
        TCalendarSelector& in = *Months[date.month()];
        if (date != clicked && !in.IsWorkingDay(date.day())) continue;
        if (in.SetDaySelected(date.day(), ticked)) change += ticked ? 1 : -1;
    }
    if (change == 0) return true;
    if (OnDaysChange)
        OnDaysChange(change);
    else
        for (int i = 0; i < std::abs(change); ++i) OnDayChange(change > 0);
    return true;
}

bool TYearCalendarSelector::DayKey(TCalendarSelector& month, int day, const QKeyEvent& event)
{
    if (event.modifiers() & ~Qt::KeypadModifier) return false;
    const QDate from(month.Year, month.Month, day);
    int step = 0;
    QDate target;
    switch (event.key()) {
    case Qt::Key_Left: step = -1; break;
    case Qt::Key_Right: step = 1; break;
    case Qt::Key_Up: step = -7; break;
    case Qt::Key_Down: step = 7; break;
    case Qt::Key_Home: target = QDate(from.year(), from.month(), 1); step = 1; break;
    case Qt::Key_End: target = QDate(from.year(), from.month(), from.daysInMonth()); step = -1; break;
    default: return false;
    }
    if (!target.isValid()) target = from.addDays(step);
    // Free days have no box: go on in the same direction, within the year
    // (and within the month for Home and End).
    const bool withinMonth = event.key() == Qt::Key_Home || event.key() == Qt::Key_End;
    for (; target.isValid() && target.year() == from.year(); target = target.addDays(step)) {
        if (withinMonth && target.month() != from.month()) break;
        if (QCheckBox* box = BoxOf(target)) {
            box->setFocus(Qt::OtherFocusReason);
            break;
        }
    }
    return true;  // also at the year's edge: the focus stays
}
