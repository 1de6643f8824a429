#include "UTCalendarSelector.h"

#include <QCheckBox>
#include <QFrame>
#include <QPainter>
#include <QSignalBlocker>

#include <cmath>

bool MarkingUnchangeable = false;

const std::array<QString, 7> DayNames = {
    QStringLiteral("Pn"), QStringLiteral("Wt"), QStringLiteral("Śr"), QStringLiteral("Cz"),
    QStringLiteral("Pt"), QStringLiteral("Sb"), QStringLiteral("Nd"),
};

const TRangeArray<QString, 1, 12> MonthNames = {{
    QStringLiteral("Styczeń"),
    QStringLiteral("Luty"),
    QStringLiteral("Marzec"),
    QStringLiteral("Kwiecień"),
    QStringLiteral("Maj"),
    QStringLiteral("Czerwiec"),
    QStringLiteral("Lipiec"),
    QStringLiteral("Sierpień"),
    QStringLiteral("Wrzesień"),
    QStringLiteral("Październik"),
    QStringLiteral("Listopad"),
    QStringLiteral("Grudzień"),
}};

namespace {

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

void SetBackgroundIfChanged(QWidget* widget, TColor color)
{
    if (widget->autoFillBackground() && widget->palette().color(QPalette::Window) == ToQColor(color)) return;
    SetBackground(widget, color);
}

}  // namespace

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
    Grid->hide();
    HostPanel->hide();
    FreeDayControls();
}

QString TCalendarSelector::DayControlName(QChar kind, int column, int row) const
{
    return kind + QString::number(column) + QString::number(row) + QString::number(Month) +
           QString::number(Year);
}

void TCalendarSelector::FreeDayControls()
{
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
    TCellLook look{DayColor, DayFontStyle};
    if (column == 5)
        look = {SaturdayColor, SaturdayFontStyle};
    else if (column == 6)
        look = {SundayColor, SundayFontStyle};
    else if (cell.Day == 0)
        look = {EmptyCellColor, 0};
    // A free day keeps its column's look whatever its data says.
    if (cell.Day == 0 || !cell.Selectable) return look;
    if (cell.Selected) look = {SelectedColor, SelectedFontStyle};
    if (cell.Unchangeable) look.Color = cell.Selected ? UnchangeableSelectedColor : UnchangeableColor;
    return look;
}

void TCalendarSelector::SyncDayControls()
{
    for (int column = 0; column < GridColumns; ++column)
        for (int row = 1; row < GridRows; ++row) SyncDayControl(column, row);
}

void TCalendarSelector::SyncDayControl(int column, int row)
{
    const TDayState& cell = Cells[column][row];
    if (cell.Day == 0) return;
    const QRect rect = Grid->CellRect(column, row).translated(Grid->pos());
    const TCellLook look = LookOf(column, row);

    const QString labelName = DayControlName(u'l', column, row);
    auto* label = qobject_cast<TStaticText*>(FindComponent(HostPanel, labelName));
    if (!label) {
        label = new TStaticText(HostPanel);
        label->setGeometry(rect.left() + LabelLeft, rect.top() + LabelTop, rect.width() - LabelWidthShort,
                           LabelHeight);
        label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        label->setObjectName(labelName);
        label->setText(QString::number(cell.Day) + u' ');
    }
    SetBackgroundIfChanged(label, look.Color);
    SetFontStyles(label, look.Style);
    disconnect(label, &TStaticText::clicked, this, nullptr);
    if (cell.Selectable && !ReadOnly)
        connect(label, &TStaticText::clicked, this, [this, label] { DayLabelClick(label); });
    label->show();

    if (!cell.Selectable) return;  // a free day has no box
    const QString boxName = DayControlName(u'c', column, row);
    auto* box = qobject_cast<QCheckBox*>(FindComponent(HostPanel, boxName));
    if (box) {
        const QSignalBlocker detached(box);
        box->setChecked(cell.Selected);
    } else {
        box = new TCheckBox(HostPanel);
        // Centred vertically, a half going to the even neighbour (6 in a 20-pixel row).
        const int top = int(std::nearbyint((rect.height() - 7) * 0.5));
        box->setGeometry(rect.left() + rect.width() - BoxFromRight, rect.top() + top, BoxSize, BoxSize);
        box->setObjectName(boxName);
        box->setChecked(cell.Selected);
        // Attached after the state is set, so that making a box never counts as a click.
        connect(box, &QCheckBox::toggled, this, [this, box] { DayCheckClick(box); });
    }
    box->show();
}

void TCalendarSelector::DrawDayCell(int ACol, int ARow, const QRect& Rect, QPainter& Canvas)
{
    if (ARow != 0) {
        Canvas.fillRect(Rect, ToQColor(LookOf(ACol, ARow).Color));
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
    if (auto* box = qobject_cast<QCheckBox*>(FindComponent(HostPanel, boxName))) box->toggle();
}

void TCalendarSelector::DayCheckClick(QCheckBox* Sender)
{
    const QString name = Sender->objectName();
    const int column = name[1].digitValue();
    const int row = name[2].digitValue();
    const bool ticked = Sender->isChecked();
    // In a read-only month the box's new state is undone: keep the old one.
    const bool value = ReadOnly ? !ticked : ticked;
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
}

void TCalendarSelector::DefaultDayChange(bool /*Ticked*/) {}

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
    HeaderColor = 12624016;
    UnchangeableColor = 11468738;
    UnchangeableSelectedColor = 6344816;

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
    for (int m = 1; m <= 12; ++m) {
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
