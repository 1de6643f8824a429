/*
 * Shows one employee's leave plan as a year of tickable days and puts the edited days back into
 * the plan document. A show runs FormShow, which reads PlanDocument into Loaded, starts History
 * and fills the calendar, so PlanDocument must be set before the window is shown. Edits return
 * through the calendar's callbacks: two keep DaysLeft up to date, and DaysEdited records a step
 * that Undo and Redo replay through TakeStep. Saving, printing and exporting take their year from
 * ShownYear and are barred by LayoutFailed. Closing passes through closeEvent, which asks about
 * unsaved changes unless CloseDecided is set.
 */
#include "uEditSingleCalendar.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QDate>
#include <QFile>
#include <QHBoxLayout>
#include <QScreen>
#include <QKeyEvent>
#include <QLabel>
#include <QResizeEvent>
#include <QScrollArea>
#include <QScrollBar>
#include <QStyle>
#include <QShowEvent>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include "UWorkingWithSimpleXml.h"
#include "uCodePage1250.h"
#include "uApplication.h"
#include "uFormKit.h"
#include "uChoiceForm.h"
#include "uInfoForm.h"
#include "uLabourCodeHints.h"
#include "uLabourCodePanel.h"
#include "uPlanFigures.h"
#include "uPlanLimits.h"
#include "uPlanPrint.h"
#include "uTeamLoad.h"
#include "uTeamLoadPanel.h"

#include <QDateTime>

#include <algorithm>

TfEditSingleCalendar* fEditSingleCalendar = nullptr;

namespace {

constexpr TColor White = TCalendarPalette::White;
constexpr TColor Red = TCalendarPalette::Red;
constexpr TColor CalendarColor = 15782080;
constexpr TColor MarkingColor = TCalendarPalette::Unchangeable;  // an unchangeable day that is not chosen
constexpr TColor LegendUnchangeableColor = TCalendarPalette::UnchangeableSelected;
constexpr TColor LegendSelectedColor = TCalendarPalette::Selected;

// The scroll box's client: panelCalendar's right edge, and the bottom of its
// three rows of months (3 + 3 * 173); the 10 pixels of panelCalendar below
// them hold nothing and give way to the hints.
constexpr int CalendarWidth = 1180;
constexpr int CalendarHeight = 522;
// The sum is 107 pixels; OpeningSize and FitPanel3 both count on it, so a strip given another
// height in the constructor must be changed here too.
constexpr int StripsHeight = 38 + 33 + 36;  // Panel7, Panel1 and Panel4

const QString EditorCaption = QStringLiteral("Edycja grafiku urlopowego");
const QString MarkingOnCaption = QStringLiteral("&Włącz tryb oznaczania niezmienialnych dni urlopu");
const QString MarkingOffCaption = QStringLiteral("&Wyłącz tryb oznaczania niezmienialnych dni urlopu");

// A strip along one edge whose right-hand part is a fixed-width panel.
QWidget* MakeStrip(QWidget* parent, const QString& name, TColor color, int height, const QString& rightName,
                   int rightWidth, QWidget*& right)
{
    QWidget* strip = MakePanel(parent, name, color);
    strip->setFixedHeight(height);
    // Handed back through the reference, so the caller's member is filled as soon as the strip
    // exists and labels can be placed on it.
    right = MakePanel(strip, rightName);
    right->setFixedWidth(rightWidth);
    auto* layout = new QHBoxLayout(strip);
    layout->setContentsMargins(0, 0, 0, 0);
    // The stretch takes the spare width and so holds the fixed panel against the right edge while
    // the window grows.
    layout->addStretch();
    layout->addWidget(right);
    return strip;
}

QLabel* PlaceLabel(QWidget* parent, const QString& name, const QString& text, const QFont& font, const QRect& rect,
                   Qt::Alignment alignment = Qt::AlignLeft | Qt::AlignTop)
{
    QLabel* label = MakeLabel(parent, name, text, font);
    label->setAlignment(alignment);
    // A rectangle without a size, such as QRect(136, 0, 0, 0), gives just the position; the label
    // then takes the size of its text. Labels whose text changes later need adjustSize again, as
    // FormShow and ShowDaysLeft do.
    if (rect.size().isEmpty()) {
        label->move(rect.topLeft());
        label->adjustSize();
    } else
        label->setGeometry(rect);
    return label;
}

QString LayoutProblemText(const TLayoutProblem& problem)
{
    const QString tail = QStringLiteral(" Grafiku nie można wyświetlić; plik planu pozostaje bez zmian.");
    if (problem.Kind == TLayoutProblem::TKind::YearOutOfRange)
        return QStringLiteral("Plan dotyczy roku %1, spoza zakresu %2..%3.")
                   .arg(problem.Year)
                   .arg(MinPlanYear)
                   .arg(MaxPlanYear) +
               tail;
    // Indexed by the value of problem.List, so the order here must follow that enumeration.
    const QString lists[] = {QStringLiteral("dni wolnych (FREEDAYS)"), QStringLiteral("dni urlopu (SELECTEDDAYS)"),
                             QStringLiteral("dni niezmienialnych (UNCHANGEABLEDAYS)")};
    // Both values go into one arg call, which replaces the markers in a single pass: an entry that
    // itself contains "%2" is shown as it stands.
    return QStringLiteral("Wpis „%1” na liście %2 nie jest numerem dnia.")
               .arg(FromCp1250(problem.Entry), lists[std::size_t(problem.List)]) +
           tail;
}

} // namespace

TfEditSingleCalendar::TfEditSingleCalendar()
    : QDialog(nullptr, Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowMinMaxButtonsHint |
                           Qt::WindowCloseButtonHint)
{
    setObjectName(QStringLiteral("fEditSingleCalendar"));
    setWindowTitle(EditorCaption);
    setWindowIconText(ApplicationTitle);  // the taskbar shows the application title
    // The window is still hidden, so Qt holds the resize event back until the show. That matters
    // because resizeEvent uses panels that are created further down.
    resize(966, 674);  // an outer size of 982 x 712 with the usual frame
    setFont(ArialFont(11));
    SetBackground(this, FormColor);
    SetFontColor(this, 0);

    const QFont heading = ArialFont(16, fsBold);
    const QFont plain15 = ArialFont(15);
    const QFont bold15 = ArialFont(15, fsBold);
    const Qt::Alignment right = Qt::AlignRight | Qt::AlignTop;

    Panel7 = MakeStrip(this, QStringLiteral("Panel7"), SidePanelColor, 38, QStringLiteral("Panel6"), 270, Panel6);
    Image1 = new QLabel(Panel7);
    Image1->setObjectName(QStringLiteral("Image1"));
    Image1->setGeometry(6, 6, 24, 24);
    Image1->setPixmap(Picture(QStringLiteral("calendar"), QSize(24, 24)));
    Label4 = PlaceLabel(Panel7, QStringLiteral("Label4"), QStringLiteral("Edycja grafiku urlopowego"), heading,
                        QRect(48, 8, 205, 19));
    Label1 = PlaceLabel(Panel6, QStringLiteral("Label1"), QStringLiteral("Grafik urlopowy na rok"), heading,
                        QRect(8, 8, 177, 20), right);
    yearName = PlaceLabel(Panel6, QStringLiteral("yearName"), QStringLiteral("2009"), heading, QRect(200, 8, 65, 20));
    for (QLabel* label : {Label4, Label1, yearName}) SetFontColor(label, White);

    Panel1 = MakeStrip(this, QStringLiteral("Panel1"), FormColor, 33, QStringLiteral("Panel8"), 478, Panel8);
    labelEmployee = PlaceLabel(Panel1, QStringLiteral("labelEmployee"), QStringLiteral("2009"), heading,
                               QRect(9, 9, 0, 0));
    SetFontColor(labelEmployee, White);
    // Between the employee and the figures; placed by PlaceChanges.
    labelChanges = MakeLabel(Panel1, QStringLiteral("labelChanges"), QString(), ArialFont(12));
    labelChanges->setTextFormat(Qt::PlainText);
    labelChanges->setWordWrap(true);
    labelChanges->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    Label2 = PlaceLabel(Panel8, QStringLiteral("Label2"), QStringLiteral("Urlop należny:"), plain15,
                        QRect(8, 0, 120, 16), right);
    Label3 = PlaceLabel(Panel8, QStringLiteral("Label3"), QStringLiteral("Urlop zaległy:"), plain15,
                        QRect(8, 16, 120, 18), right);
    Label5 = PlaceLabel(Panel8, QStringLiteral("Label5"), QStringLiteral("Urlopu do wykorzystania łącznie:"), plain15,
                        QRect(208, 0, 233, 16), right);
    Label6 = PlaceLabel(Panel8, QStringLiteral("Label6"), QStringLiteral("Pozostało:"), plain15,
                        QRect(208, 16, 233, 16), right);
    labelThisYear = PlaceLabel(Panel8, QStringLiteral("labelThisYear"), QStringLiteral("10"), bold15, QRect(136, 0, 0, 0));
    labelLastYear = PlaceLabel(Panel8, QStringLiteral("labelLastYear"), QStringLiteral("10"), bold15, QRect(136, 16, 0, 0));
    labelSummary = PlaceLabel(Panel8, QStringLiteral("labelSummary"), QStringLiteral("10"), bold15, QRect(448, 0, 0, 0));
    labelLeft = PlaceLabel(Panel8, QStringLiteral("labelLeft"), QStringLiteral("10"), bold15, QRect(448, 16, 0, 0));

    Panel3 = MakePanel(this, QStringLiteral("Panel3"));
    ScrollBox1 = new QScrollArea(Panel3);
    ScrollBox1->setObjectName(QStringLiteral("ScrollBox1"));
    ScrollBox1->setFrameShape(QFrame::NoFrame);
    auto* scrolled = MakePanel(nullptr, QStringLiteral("ScrollBox1Client"), CalendarColor);
    scrolled->setFixedSize(CalendarWidth, CalendarHeight);  // panelCalendar's right and bottom edges
    panelCalendar = MakePanel(scrolled, QStringLiteral("panelCalendar"), CalendarColor);
    // The right edge falls at -5 + 1185 = 1180, the client's width; the bottom falls at 3 + 529 =
    // 532, so the client cuts off the last 10 pixels.
    panelCalendar->setGeometry(-5, 3, 1185, 529);
    // The client was made without a parent; the scroll area takes ownership of it here.
    ScrollBox1->setWidget(scrolled);
    SetBackground(ScrollBox1->viewport(), CalendarColor);
    // The day that takes the focus is scrolled into view.
    connect(qApp, &QApplication::focusChanged, this, [this](QWidget*, QWidget* now) {
        // The signal covers the whole application: `now` is null when the focus leaves it, and may
        // be a widget of another window, so only descendants of panelCalendar are followed.
        if (now && panelCalendar->isAncestorOf(now)) ScrollBox1->ensureWidgetVisible(now, 8, 8);
    });
    auto* panel3Layout = new QVBoxLayout(Panel3);
    panel3Layout->setContentsMargins(5, 5, 5, 5);
    panel3Layout->addWidget(ScrollBox1);

    Panel4 = MakeStrip(this, QStringLiteral("Panel4"), FormColor, 36, QStringLiteral("Panel5"), 318, Panel5);
    SBZapisz = MakeSpeedButton(Panel5, QStringLiteral("SBZapisz"), QStringLiteral("&Zapisz zmiany"),
                               Glyph(QStringLiteral("tick")), QRect(88, 6, 105, 23),
                               QStringLiteral("Zapisuje zmiany wprowadzone w kalendarzu"));
    SBAnuluj = MakeSpeedButton(Panel5, QStringLiteral("SBAnuluj"), QStringLiteral("&Anuluj zmiany"),
                               Glyph(QStringLiteral("cross")), QRect(200, 6, 105, 23),
                               QStringLiteral("Anuluje wprowadzone zmiany"));
    SBNiezmienialne = MakeSpeedButton(Panel4, QStringLiteral("SBNiezmienialne"), QChar(' ') + MarkingOnCaption,
                                      SBZapisz->icon(), QRect(8, 6, 289, 23),
                                      QStringLiteral("&Włącz tryb oznaczania dni urlopu, które nie powinny być zmieniane"));
    const auto legend = [this](const QString& name, const QString& text, TColor color, int left) {
        auto* item = new TStaticText(Panel4);
        item->setObjectName(name);
        item->setGeometry(left, 10, 113, 17);
        item->setAlignment(Qt::AlignCenter);
        item->setFont(ArialFont(11, fsBold));
        item->setText(text);
        SetBackground(item, color);
        return item;
    };
    StaticText1 = legend(QStringLiteral("StaticText1"), QStringLiteral("Dni niezmienialne"), LegendUnchangeableColor, 360);
    StaticText2 = legend(QStringLiteral("StaticText2"), QStringLiteral("Dni urlopu"), LegendSelectedColor, 480);

    connect(SBZapisz, &QToolButton::clicked, this, &TfEditSingleCalendar::SBZapiszClick);
    connect(SBAnuluj, &QToolButton::clicked, this, &TfEditSingleCalendar::SBAnulujClick);
    connect(SBNiezmienialne, &QToolButton::clicked, this, &TfEditSingleCalendar::SBNiezmienialneClick);

    // Under the year, over the bottom strip: the labour-code hints.
    panelLabourCode = new TLabourCodePanel(this);
    panelTeamLoad = new TTeamLoadPanel(this);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(Panel7);
    layout->addWidget(Panel1);
    // The stretch factor gives the calendar the spare height, but only up to the maximum that
    // FitPanel3 sets; what is left beyond it goes to the panels below.
    layout->addWidget(Panel3, 1);
    layout->addWidget(panelTeamLoad);
    layout->addWidget(panelLabourCode);
    layout->addWidget(Panel4);

    // These calls come last because they build on what stands above: the menu needs ScrollBox1 and
    // Panel4, and FormCreate needs panelCalendar.
    CreatePlanMenu();
    CreateEditActions();
    FormCreate();
}

void TfEditSingleCalendar::CreatePlanMenu()
{
    PrintAction = new QAction(QStringLiteral("Drukuj plan…"), this);
    PrintAction->setObjectName(QStringLiteral("PrintAction"));
    PrintAction->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_P));
    ExportAction = new QAction(QStringLiteral("Eksportuj do kalendarza (.ics)…"), this);
    ExportAction->setObjectName(QStringLiteral("ExportAction"));
    ExportAction->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_E));
    for (QAction* action : {PrintAction, ExportAction}) {
        action->setShortcutContext(Qt::WindowShortcut);
        addAction(action);  // the shortcuts work wherever the focus is
        ScrollBox1->addAction(action);
    }
    // With this policy Qt builds the context menu from the actions of ScrollBox1 itself, which is
    // why the loop adds them there as well as to the window.
    ScrollBox1->setContextMenuPolicy(Qt::ActionsContextMenu);
    connect(PrintAction, &QAction::triggered, this, &TfEditSingleCalendar::PrintPlan);
    connect(ExportAction, &QAction::triggered, this, &TfEditSingleCalendar::ExportPlan);

    // Within reach on the window, the shortcut in the caption; placed by
    // PlaceReachButtons between the legend and the designed buttons.
    const auto reach = [this](const QString& name, const QString& caption, QAction* action) {
        // The width of 10 is a placeholder: adjustSize fits the button to its caption, and the
        // height is then put back to 23 to match its neighbours.
        QToolButton* button = MakeSpeedButton(Panel4, name, caption, QIcon(), QRect(0, 6, 10, 23), action->text());
        button->setToolButtonStyle(Qt::ToolButtonTextOnly);
        button->adjustSize();
        button->resize(button->width(), 23);
        // A mouse click does not take the focus, so the day being worked on in the calendar keeps
        // it.
        button->setFocusPolicy(Qt::TabFocus);
        button->setAccessibleDescription(action->text() + QStringLiteral(" (") +
                                         action->shortcut().toString(QKeySequence::NativeText) + u')');
        // The click triggers the action rather than calling the slot, so button, menu and shortcut
        // share one path.
        connect(button, &QToolButton::clicked, action, &QAction::trigger);
        return button;
    };
    SBDrukuj = reach(QStringLiteral("SBDrukuj"), QStringLiteral("Drukuj… (Ctrl+P)"), PrintAction);
    SBEksport = reach(QStringLiteral("SBEksport"), QStringLiteral("Eksportuj .ics… (Ctrl+E)"), ExportAction);
}

void TfEditSingleCalendar::PlaceReachButtons()
{
    // Right-aligned to the designed buttons' panel; hidden where they would
    // reach over the legend.
    const int legendEnd = StaticText2->geometry().right() + 12;
    // Works from right to left, with SBEksport next to Panel5. In a window 966 wide Panel5 starts
    // at 648, so `right` is 644; the legend ends at 592 and legendEnd is 604. A button wider than
    // 40 pixels is hidden there, while a window 1190 wide leaves 264 pixels.
    int right = Panel5->geometry().left() - 4;
    for (QToolButton* button : {SBEksport, SBDrukuj}) {
        const int left = right - button->width();
        button->move(left, 6);
        button->setVisible(left >= legendEnd);
        right = left - 6;
    }
}

void TfEditSingleCalendar::CreateEditActions()
{
    UndoAction = new QAction(QStringLiteral("Cofnij"), this);
    UndoAction->setObjectName(QStringLiteral("UndoAction"));
    UndoAction->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Z));
    RedoAction = new QAction(QStringLiteral("Ponów"), this);
    RedoAction->setObjectName(QStringLiteral("RedoAction"));
    // Redo answers to both common key pairs, Ctrl+Shift+Z and Ctrl+Y.
    RedoAction->setShortcuts({QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Z), QKeySequence(Qt::CTRL | Qt::Key_Y)});
    SaveAction = new QAction(QStringLiteral("Zapisz zmiany"), this);
    SaveAction->setObjectName(QStringLiteral("SaveAction"));
    SaveAction->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_S));
    for (QAction* action : {UndoAction, RedoAction, SaveAction}) {
        action->setShortcutContext(Qt::WindowShortcut);
        addAction(action);
    }
    connect(UndoAction, &QAction::triggered, this, &TfEditSingleCalendar::Undo);
    connect(RedoAction, &QAction::triggered, this, &TfEditSingleCalendar::Redo);
    connect(SaveAction, &QAction::triggered, this, &TfEditSingleCalendar::SBZapiszClick);
}

TPlanYear TfEditSingleCalendar::ShownYear() const
{
    // Works on a copy: Loaded must stay as it was read, because PlainChangesText builds both sides
    // of its comparison from it.
    TPlanYear year = Loaded;
    year.TakeDayStates(YearCalendar->GetYearData());
    // The window's own count, with the ticks since the show.
    year.TakeLeft(DaysLeft);
    return year;
}

void TfEditSingleCalendar::PrintPlan()
{
    // ShownYear would combine the calendar with a year that was not loaded, and PlanFileName
    // dereferences PlanDocument, so both conditions are checked before either is called.
    if (LayoutFailed || PlanDocument == nullptr) return;
    TPlanPrint::Print(this, ShownYear(), PlanFileName());
}

void TfEditSingleCalendar::ExportPlan()
{
    if (LayoutFailed || PlanDocument == nullptr) return;
    TPlanPrint::Export(this, ShownYear(), PlanFileName());
}

QString TfEditSingleCalendar::PlanFileName() const
{
    // The stored name is in the system's file-name encoding, not in code page 1250 like the
    // employee's data. PlanDocument must not be null here; the callers check it.
    return QFile::decodeName(PlanDocument->PlanData.FileName.c_str());
}

TfEditSingleCalendar::~TfEditSingleCalendar()
{
    FormDestroy();
}

void TfEditSingleCalendar::FormCreate()
{
    YearCalendar = std::make_unique<TYearCalendarSelector>(panelCalendar);
    // An empty year stands in until FormShow supplies the one from the plan.
    YearCalendar->SetYearData(2009, TYearDayStates{});
    // The first callback reports a single day as ticked or not, the second a signed number of
    // days; both end in CalendarDaysChanged. OnEdited carries no data, and DaysEdited reads the
    // calendar itself.
    YearCalendar->OnDayChange = [this](bool Ticked) { CalendarDayChanged(Ticked); };
    YearCalendar->OnDaysChange = [this](int Change) { CalendarDaysChanged(Change); };
    YearCalendar->OnEdited = [this] { DaysEdited(); };
    // A source of the date that is already set is kept. The labour-code hints take the current day
    // from here, not from the clock directly.
    if (!Today)
        Today = [] {
            const QDate today = QDate::currentDate();
            return std::chrono::year{today.year()} / today.month() / today.day();
        };
}

void TfEditSingleCalendar::FormDestroy()
{
    // Runs from the destructor's body, while panelCalendar still exists; Qt deletes the child
    // widgets later, in the base class destructor.
    YearCalendar.reset();
}

void TfEditSingleCalendar::FormShow()
{
    TWorkingWithSingleXML& plan = *PlanDocument;
    // The window object is reused for further plans, so the flags, the history and the marking
    // mode of the previous show are cleared before anything is read.
    LayoutFailed = false;
    CloseDecided = false;
    History = TDaysHistory{};
    yearName->setText(QString::number(plan.PlanData.IdYear));
    YearCalendar->HideYear();
    SetMarkingMode(false);

    const TEmployeeCommonData& employee = plan.EmployeeData;
    // The plan keeps its text in code page 1250, so the pieces are joined as bytes and converted
    // once.
    labelEmployee->setText(FromCp1250(employee.Name + " " + employee.Surname + " (" + employee.IdEmployee + ")"));
    labelEmployee->adjustSize();
    labelLastYear->setText(QString::number(employee.LastYearDays));
    labelThisYear->setText(QString::number(employee.ThisYearDays));
    // For the moment DaysLeft holds the whole allowance, which labelSummary shows. Once the year
    // has been read, Loaded.Left() replaces it with what remains.
    DaysLeft = TPlanFigures::Of(plan).Available();
    labelSummary->setText(QString::number(DaysLeft));
    // Each figure is read with its caption: "Urlop należny: 20".
    const std::pair<QLabel*, QLabel*> figures[] = {
        {labelThisYear, Label2}, {labelLastYear, Label3}, {labelSummary, Label5}};
    for (const auto& [figure, caption] : figures) {
        figure->adjustSize();
        figure->setAccessibleName(caption->text() + u' ' + figure->text());
    }

    TPlanYearRead read = TPlanYear::FromPlan(plan);
    if (!read.Year) {
        ShownTeam = nullptr;
        panelTeamLoad->ShowReason({});
        panelTeamLoad->ShowNote({});
        labelLeft->clear();  // no count can be given for a plan that cannot be laid out
        ShowLabourCodeHints();
        ShowChanges();
        FailLayout(LayoutProblemText(read.Problem));
        return;
    }
    Loaded = std::move(*read.Year);
    DaysLeft = Loaded.Left();
    ShowDaysLeft();

    // The state recorded here is the baseline: HasChanges, the list of changes and the question on
    // closing all measure against it. The calendar is filled from the same copy, so a fresh show
    // starts without differences.
    History.Start(Loaded.DayStates(), DaysLeft);
    YearCalendar->SetYearData(Loaded.Year, History.Shown());
    ShowTeamLoad();
    YearCalendar->ShowYear(false);
    ShowChanges();
    // The keyboard starts in the calendar, where Space ticks the day it shows.
    if (QCheckBox* box = YearCalendar->EntryBox()) box->setFocus(Qt::OtherFocusReason);
    ShowLabourCodeHints();
}

void TfEditSingleCalendar::FailLayout(const QString& message)
{
    // Set at once, although the message waits for the event loop. Until the window closes, the
    // flag keeps saving, printing, exporting, undo and redo from working on a calendar that does
    // not belong to this plan. It also makes HasChanges false, so the close() below asks nothing.
    LayoutFailed = true;
    // Shown from the event loop, never from inside the show event.
    QTimer::singleShot(0, this, [this, message] {
        infoForm->Inform(QStringLiteral("Błąd"), message);
        close();
    });
}

void TfEditSingleCalendar::ShowDaysLeft()
{
    labelLeft->setText(QString::number(DaysLeft));
    labelLeft->adjustSize();
    labelLeft->setAccessibleName(Label6->text() + u' ' + labelLeft->text());
    QPalette palette = labelLeft->palette();
    // The normal colour is borrowed from labelSummary, so the figure loses its red again when
    // unticking brings it back within the limit.
    palette.setColor(QPalette::WindowText,
                     TPlanFigures::OverLimit(DaysLeft) ? ToQColor(Red) : labelSummary->palette().color(QPalette::WindowText));
    labelLeft->setPalette(palette);
}

void TfEditSingleCalendar::CalendarDayChanged(bool Ticked)
{
    // Change counts chosen days, not remaining ones: a tick is +1, although it uses up leave.
    CalendarDaysChanged(Ticked ? 1 : -1);
}

void TfEditSingleCalendar::CalendarDaysChanged(int Change)
{
    DaysLeft = TPlanFigures::LeftAfterChoosing(DaysLeft, Change);
    ShowDaysLeft();
    // A single tick is told before the calendar takes it: the hints read the
    // calendar once it has, and once for a whole range.
    if (!HintsPending) {
        HintsPending = true;
        QTimer::singleShot(0, this, [this] {
            // Cleared before the hints are worked out, so that a later change can queue a new
            // update. Until then further changes find the flag set, and ten ticks in one pass lead
            // to one update.
            HintsPending = false;
            ShowLabourCodeHints();
        });
    }
}

void TfEditSingleCalendar::ShowLabourCodeHints()
{
    std::vector<TLabourCodeHint> hints;
    if (!LayoutFailed) hints = LabourCodeHintsOn(ShownYear().LeaveYear(), Today());
    // The panel is refilled only when the hints differ from those it shows.
    if (hints != panelLabourCode->Hints()) panelLabourCode->ShowHints(hints);
    // Done even when the hints are unchanged: FormShow and TakeStep alter the team panel first and
    // rely on this call to fit the heights again.
    FitPanel3();
}

bool TfEditSingleCalendar::KeepChanges()
{
    if (LayoutFailed) return false;  // the calendar was not filled from this plan
    TWorkingWithSingleXML& plan = *PlanDocument;
    if (TPlanFigures::SaveRefused(DaysLeft, plan.PlanData.CheckRange)) {
        // Widened before the sign is turned, so the smallest 32-bit value cannot overflow. A
        // DaysLeft of -3 reads as "3 dni" and -1 as "1 dzień".
        const std::int64_t over = -std::int64_t(DaysLeft);
        infoForm->Inform(QStringLiteral("Informacja"),
                         QStringLiteral("Wybrano więcej dni urlopu niż przysługujący limit o %1 %2. Popraw grafik.")
                             .arg(over)
                             .arg(over == 1 ? QStringLiteral("dzień") : QStringLiteral("dni")),
                         TMessageKind::Warning);
        return false;
    }
    // Reached only after the limit check, so a refused save leaves the document's day lists as
    // they were and the window open with its ticks.
    ShownYear().WriteDayLists(plan);
    return true;
}

void TfEditSingleCalendar::SBZapiszClick()
{
    if (!KeepChanges()) return;
    // Saving does not restart History, so HasChanges is still true at this point; without the flag
    // closeEvent would ask about changes that have just been kept.
    CloseDecided = true;
    close();
}

void TfEditSingleCalendar::SBAnulujClick()
{
    // Unsaved ticks or marks are asked about, as Escape and the close command do.
    close();
}

bool TfEditSingleCalendar::HasChanges() const
{
    return !LayoutFailed && History.HasChanges();
}

QString TfEditSingleCalendar::ChangesText() const
{
    QString text = PlainChangesText();
    const QString full = FullDaysText();
    // FullDaysText is empty when nothing has changed, so an unchanged plan gives an empty text,
    // which ShowChanges takes as nothing to report.
    if (!full.isEmpty()) text += QStringLiteral("; przy limicie nieobecnych w zespole: ") + full;
    return text;
}

QString TfEditSingleCalendar::PlainChangesText() const
{
    if (!HasChanges()) return {};
    // Both years start as copies of Loaded and differ only in their day states, so the text names
    // the edits since the show and nothing else.
    TPlanYear before = Loaded;
    before.TakeDayStates(History.Shown());
    TPlanYear now = Loaded;
    now.TakeDayStates(History.Current().Days);
    return QString::fromStdString(now.ChangesText(before));
}

void TfEditSingleCalendar::DaysEdited()
{
    // A copy is needed: Record moves the current step on, and the note below compares the days
    // before this edit with those after it.
    const TYearDayStates before = History.Current().Days;
    // DaysLeft is stored together with the days, so the calendar must report the change in count
    // before it reports the edit; otherwise Undo would bring back a wrong figure. When Record
    // returns false, the display is left alone.
    if (!History.Record(YearCalendar->GetYearData(), DaysLeft)) return;
    ShowChanges();
    // Said, never asked: the tick stays and the employee decides.
    const QString full = FullDaysBetween(before, History.Current().Days);
    // The note concerns just the days added by this edit; an edit that adds no full day clears the
    // previous note. FullDaysBetween gives text only when there is a team with a limit, so the
    // fallback 0 is not seen.
    panelTeamLoad->ShowNote(
        full.isEmpty() ? QString()
                       : QStringLiteral("Uwaga: %1 w zespole jest już tylu nieobecnych, ile pozwala limit (%2). "
                                        "Zaznaczenie pozostaje; decyzja należy do Ciebie.")
                             .arg(full)
                             .arg(ShownTeam ? ShownTeam->Load.MaxAway.value_or(0) : 0));
    // The note can change the height of the team panel, which takes its room from the calendar's
    // border.
    FitPanel3();
}

bool TfEditSingleCalendar::TeamFull(unsigned month, unsigned day) const
{
    const QDate date(Loaded.Year, int(month), int(day));
    // The team's days are counted from 0: 1 February is day 32 of the year and has index 31. A
    // date such as 30 February is rejected first, since its dayOfYear of 0 would turn into a huge
    // index.
    return ShownTeam && date.isValid() && ShownTeam->Full(std::size_t(date.dayOfYear() - 1));
}

QString TfEditSingleCalendar::FullDaysBetween(const TYearDayStates& from, const TYearDayStates& to) const
{
    // Without a team or without a limit no day can be full, and the text stays empty.
    if (!ShownTeam || !ShownTeam->Load.MaxAway) return {};
    return QString::fromStdString(PeriodsInWords(Loaded.PeriodsWhere([&](unsigned m, unsigned d) {
        // Only days chosen in `to` and not in `from` count. Days that were already chosen, or have
        // been given up, are not mentioned even when the team is full.
        return to[int(m)][d].Selected && !from[int(m)][d].Selected && TeamFull(m, d);
    })));
}

QString TfEditSingleCalendar::FullDaysText() const
{
    if (!HasChanges()) return {};
    // Measured from the state at the show, so it covers the edits still in force; DaysEdited
    // compares with the previous step instead.
    return FullDaysBetween(History.Shown(), History.Current().Days);
}

namespace {

// Why the team is not shown, in one quiet line; nothing for a plan without a file.
QString TeamLoadReason(TTeamLoadState state, const QString& file, std::int32_t year)
{
    switch (state) {
    // A missing file is an ordinary case and gets no line; the other states explain why a file
    // that was found is not used.
    case TTeamLoadState::Shown:
    case TTeamLoadState::Missing: return {};
    case TTeamLoadState::Unreadable:
        return QStringLiteral("Pliku obciążenia zespołu %1 nie można odczytać — nie jest pokazywany").arg(file);
    case TTeamLoadState::Damaged:
        return QStringLiteral("Plik obciążenia zespołu %1 jest uszkodzony — nie jest pokazywany").arg(file);
    case TTeamLoadState::NoTrustedKeys:
        return QStringLiteral("Plik obciążenia zespołu %1 nie jest pokazywany: ten komputer nie ma zaufanych kluczy, "
                              "którymi można sprawdzić jego podpis")
            .arg(file);
    case TTeamLoadState::Untrusted:
        return QStringLiteral("Plik obciążenia zespołu %1 nie jest podpisany zaufanym kluczem — nie jest pokazywany")
            .arg(file);
    case TTeamLoadState::OtherYear:
        return QStringLiteral("Plik obciążenia zespołu %1 jest z innego roku (%2) — nie jest pokazywany")
            .arg(file)
            .arg(year);
    }
    // The switch has no default, so a compiler that checks enumerations can point out a state
    // added later; a value outside the list ends here with no text.
    return {};
}

}  // namespace

void TfEditSingleCalendar::ShowTeamLoad()
{
    // Cleared first, so that each early return below leaves no team behind. TeamFull and
    // FullDaysBetween take a null pointer as "nothing is full".
    ShownTeam = nullptr;
    panelTeamLoad->ShowNote({});
    const QString file = QString::fromStdString(TeamLoadFileName(Loaded.Year));
    const TTeamLoadView* view = TeamLoad;
    const auto days = std::size_t(QDate(Loaded.Year, 1, 1).daysInYear());
    if (!view || view->State != TTeamLoadState::Shown) {
        YearCalendar->ClearTeamLoad();
        panelTeamLoad->ShowReason(view ? TeamLoadReason(view->State, file, view->Load.Year) : QString());
        return;
    }
    // The state alone is not enough: the figures are read by day index, so the year and the number
    // of days, 365 or 366, must both match the plan. Without this check the loop below could run
    // past the data or put figures on the wrong dates.
    if (view->Load.Year != Loaded.Year || view->Load.Away.size() != days) {
        YearCalendar->ClearTeamLoad();
        panelTeamLoad->ShowReason(TeamLoadReason(TTeamLoadState::OtherYear, file, view->Load.Year));
        return;
    }
    std::vector<std::uint16_t> others(days);
    // Counts are capped at 65535 when narrowed to 16 bits; without the cap 70000 would wrap round
    // to 4464.
    for (std::size_t d = 0; d < days; ++d)
        others[d] = std::uint16_t(std::min<std::uint32_t>(view->OthersAway(d), 0xFFFF));
    // This is the same object TeamLoad points to, not a copy, so it must stay alive for as long as
    // the window uses it.
    ShownTeam = view;
    YearCalendar->SetTeamLoad(others, view->Load.TeamSize, view->Load.MaxAway);
    // MadeAt is in seconds since the epoch; the date shown is the one in local time.
    const QString madeAt =
        QDateTime::fromSecsSinceEpoch(view->Load.MadeAt).toLocalTime().date().toString(QStringLiteral("dd.MM.yyyy"));
    panelTeamLoad->ShowLegend(madeAt, view->Load.TeamSize, view->Load.MaxAway, view->OwnGuessed);
}

void TfEditSingleCalendar::Undo()
{
    if (!LayoutFailed) TakeStep(History.Undo());
}

void TfEditSingleCalendar::Redo()
{
    if (!LayoutFailed) TakeStep(History.Redo());
}

void TfEditSingleCalendar::TakeStep(const TDaysHistory::TStep* step)
{
    // A null step means there is nothing to undo or redo.
    if (step == nullptr) return;
    // The calendar comes first, because the hints and the list of changes below are worked out
    // from its new state.
    YearCalendar->TakeDayStates(step->Days);
    // The note spoke of an edit that may just have been taken back.
    panelTeamLoad->ShowNote({});
    // The count is the one recorded with these days, so it needs no recounting and agrees with
    // them.
    DaysLeft = step->Left;
    ShowDaysLeft();
    ShowLabourCodeHints();
    ShowChanges();
}

void TfEditSingleCalendar::ShowChanges()
{
    const bool changed = HasChanges();
    // The usual mark of a document with unsaved changes.
    setWindowTitle(changed ? EditorCaption + u'*' : EditorCaption);
    UndoAction->setEnabled(History.CanUndo());
    RedoAction->setEnabled(History.CanRedo());
    const QString changes = ChangesText();
    const QString text = changes.isEmpty() ? QString() : QStringLiteral("Niezapisane zmiany: ") + changes;
    // The tooltip and the accessible texts carry the full list even where the label has room only
    // for counts.
    labelChanges->setToolTip(text);
    labelChanges->setAccessibleName(text);
    labelChanges->setAccessibleDescription(text);
    // Both forms are kept, because PlaceChanges chooses between them again at each resize without
    // working them out anew.
    ChangesShown = text;
    ChangesShort = changes.isEmpty() ? QString() : QStringLiteral("Niezapisane zmiany: ") + ChangesSummary();
    PlaceChanges();
}

QString TfEditSingleCalendar::ChangesSummary() const
{
    if (!HasChanges()) return {};
    const TYearDayStates& before = History.Shown();
    const TYearDayStates& now = History.Current().Days;
    int added = 0, removed = 0, marked = 0, unmarked = 0;
    // Runs over the whole 12 x 31 grid; a date that does not exist adds nothing as long as both
    // states hold the same there.
    for (int m = 1; m <= 12; ++m)
        for (int d = 1; d <= 31; ++d) {
            const TDayState& was = before[m][d];
            const TDayState& is = now[m][d];
            // Choosing and marking are counted apart, so one day can appear twice: a day newly
            // ticked and marked gives "dodane: 1 dzień, oznaczone jako niezmienialne: 1 dzień".
            added += !was.Selected && is.Selected;
            removed += was.Selected && !is.Selected;
            marked += !was.Unchangeable && is.Unchangeable;
            unmarked += was.Unchangeable && !is.Unchangeable;
        }
    const auto days = [](int count) {
        return QString::number(count) + (count == 1 ? QStringLiteral(" dzień") : QStringLiteral(" dni"));
    };
    QStringList parts;
    if (added) parts << QStringLiteral("dodane: ") + days(added);
    if (removed) parts << QStringLiteral("usunięte: ") + days(removed);
    if (marked) parts << QStringLiteral("oznaczone jako niezmienialne: ") + days(marked);
    if (unmarked) parts << QStringLiteral("bez oznaczenia: ") + days(unmarked);
    return parts.join(QStringLiteral(", "));
}

void TfEditSingleCalendar::PlaceChanges()
{
    // From the employee's name to the figures' panel, wrapped within the
    // strip: the whole list where it fits, else the counts; the list stays in
    // the tooltip and for a reader. Only a strip too narrow even for the
    // counts cuts them short.
    const int left = labelEmployee->geometry().right() + 24;
    // In a window 1190 wide, with the employee's label ending at 200, `left` is 224 and the room
    // is 1190 - 478 - 224 - 8 = 480. A long name in a narrow window would make it negative, hence
    // the lower bound of 0.
    const int room = std::max(0, width() - Panel8->width() - left - 8);
    labelChanges->setGeometry(left, 0, room, Panel1->height());
    // The test also sets the text, so the first form that fits is already in the label when the
    // method returns.
    const auto fits = [this, room](const QString& text) {
        labelChanges->setText(text);
        return labelChanges->heightForWidth(room) <= Panel1->height();
    };
    if (fits(ChangesShown) || fits(ChangesShort)) return;
    labelChanges->setText(labelChanges->fontMetrics().elidedText(ChangesShort, Qt::ElideRight, room));
}

TfEditSingleCalendar::TCloseAnswer TfEditSingleCalendar::AskBeforeClosing()
{
    QString changes = PlainChangesText();
    // Keeps the question to a readable size. The cut is made before the full days are added, so it
    // cannot remove them.
    if (changes.size() > 240) changes = changes.left(240) + QStringLiteral(" …");
    // The full days are named whole, however long the changes are.
    const QString full = FullDaysText();
    if (!full.isEmpty())
        changes += QStringLiteral("; przy limicie nieobecnych w zespole: ") + full;
    const int answer = choiceForm->Choose(
        QStringLiteral("Zdecyduj"),
        QStringLiteral("Grafik ma niezapisane zmiany (%1). Zapisać je przed zamknięciem okna?").arg(changes),
        {QStringLiteral("&Zapisz zmiany"), QStringLiteral("&Wróć do kalendarza"), QStringLiteral("&Odrzuć zmiany")});
    // The answer is the position in the list of captions above: 0 saves and 2 discards. Reordering
    // the captions means changing these numbers.
    if (answer == 0) return TCloseAnswer::Save;
    if (answer == 2) return TCloseAnswer::Discard;
    return TCloseAnswer::Back;  // also Esc and the question's close button
}

void TfEditSingleCalendar::closeEvent(QCloseEvent* event)
{
    // Escape and the window's close command never throw ticks away unasked.
    if (!CloseDecided && HasChanges()) {
        const TCloseAnswer answer = AskBeforeClosing();
        // KeepChanges runs only for the answer Save. If it refuses because the limit is exceeded,
        // the close is dropped as well, so the employee can correct the ticks.
        if (answer == TCloseAnswer::Back || (answer == TCloseAnswer::Save && !KeepChanges())) {
            event->ignore();
            return;
        }
    }
    // The decision holds for one close; the next one has to ask again.
    CloseDecided = false;
    QDialog::closeEvent(event);
}

void TfEditSingleCalendar::FormKeyPress(char& Key)
{
    if (Key == 27) close();
}

void TfEditSingleCalendar::SBNiezmienialneClick()
{
    SetMarkingMode(!MarkingUnchangeable);
}

void TfEditSingleCalendar::SetMarkingMode(bool on)
{
    MarkingUnchangeable = on;
    // Icon and caption describe what the next click will do, not the present mode: the cross and
    // "Wyłącz" appear while marking is on.
    SBNiezmienialne->setIcon(on ? SBAnuluj->icon() : SBZapisz->icon());
    SetCaption(SBNiezmienialne, on ? MarkingOffCaption : MarkingOnCaption);
    SetBackground(panelCalendar, on ? MarkingColor : CalendarColor);
}

void TfEditSingleCalendar::showEvent(QShowEvent* event)
{
    if (!event->spontaneous()) {  // not when restored from the task bar
        // The contents come before the placing, because FitToScreen needs the heights of the hints
        // and team lines that FormShow fills in.
        FormShow();
        if (!Placed) FitToScreen();
    }
    QDialog::showEvent(event);
}

QSize TfEditSingleCalendar::OpeningSize(const QSize& available, const QSize& frame, int hintsHeight)
{
    // The designed outer size is 982 x 712; the whole year needs the
    // calendar's 1180 x 522 inside Panel3's border of 5, under the two top
    // strips (38 + 33) and over the bottom one (36), and the hints their lines.
    const QSize designed(966, 674);
    const QSize wholeYear(CalendarWidth + 2 * 5, StripsHeight + CalendarHeight + 2 * 5 + hintsHeight);
    // Width and height are settled separately. With 80 pixels of hints the year needs 1190 x 719,
    // which exceeds the designed 966 x 674. An available area of 1366 x 728 less a frame of 16 x
    // 38 leaves 1350 x 690, so the window opens at 1190 x 690.
    return designed.expandedTo(wholeYear).boundedTo(available - frame);
}

void TfEditSingleCalendar::FitToScreen()
{
    const QScreen* screen = this->screen() ? this->screen() : QGuiApplication::primaryScreen();
    if (!screen) return;
    // Before the first show the frame is not known yet: take a usual one.
    QSize frame = frameGeometry().size() - size();
    if (frame.isEmpty()) frame = QSize(16, 38);
    const QRect available = screen->availableGeometry();
    // The hints of this plan at the width the window will have.
    const int width = OpeningSize(available.size(), frame).width();
    resize(OpeningSize(available.size(), frame,
                       panelLabourCode->heightForWidth(width) + panelTeamLoad->heightForWidth(width)));
    // Centred on the screen, as designed.
    move(available.center() - QRect(QPoint(), size() + frame).center());
    // Later shows skip the placing, so the size and position the user has chosen are kept.
    Placed = true;
}

void TfEditSingleCalendar::FitPanel3()
{
    // The calendar keeps the height of the whole year, with room for the
    // scroll bar it needs in a window narrower than the year; the hints under
    // it take what they need and the rest. Where the window is too short for
    // both, the border around the year gives way first.
    int calendar = CalendarHeight;
    if (width() < CalendarWidth + 2 * 5)
        calendar += style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, ScrollBox1->horizontalScrollBar());
    const int spare = height() - StripsHeight - calendar - panelLabourCode->heightForWidth(width()) -
                      panelTeamLoad->heightForWidth(width());
    // At 1190 x 719 with 80 pixels of hints, 719 - 107 - 522 - 80 leaves 10, so the border is the
    // full 5. At a height of 690 the result is -19 and the border drops to 0.
    const int border = std::clamp(spare / 2, 0, 5);
    Panel3->layout()->setContentsMargins(5, border, 5, border);
    // The maximum stops the stretch factor from growing the calendar's panel past the year and its
    // border.
    Panel3->setMaximumHeight(calendar + 2 * border);
}

void TfEditSingleCalendar::resizeEvent(QResizeEvent* event)
{
    FitPanel3();
    QDialog::resizeEvent(event);
    // The label of changes and the two extra buttons are in no layout, so they are placed by hand
    // after each resize.
    PlaceChanges();
    PlaceReachButtons();
}

bool TfEditSingleCalendar::focusNextPrevChild(bool next)
{
    // Tab moves between four stops, with the whole calendar as one of them, so the keyboard does
    // not have to pass through a year of day boxes. The entry box can be null, which the loop
    // below allows for.
    QWidget* const stops[] = {YearCalendar->EntryBox(), SBNiezmienialne, SBZapisz, SBAnuluj};
    constexpr int count = 4;
    QWidget* focus = focusWidget();
    int at = 0;  // a day box or anything else counts as the calendar
    for (int i = 1; i < count; ++i)
        if (stops[i] == focus) at = i;
    for (int i = 1; i <= count; ++i) {
        // Going back adds count - i, which keeps the index from turning negative: from SBZapisz at
        // 2 the first try is (2 + 3) % 4 = 1, SBNiezmienialne. Going on from SBAnuluj at 3 wraps
        // to 0, the calendar. The last try is the starting stop itself.
        QWidget* stop = stops[(at + (next ? i : count - i)) % count];
        if (stop && stop->isVisible()) {
            stop->setFocus(next ? Qt::TabFocusReason : Qt::BacktabFocusReason);
            return true;
        }
    }
    return false;
}

void TfEditSingleCalendar::keyPressEvent(QKeyEvent* event)
{
    // Key preview: the window sees Esc whichever control has the focus.
    char key = KeyChar(*event);
    // FormKeyPress starts the close, and Esc is then accepted whether or not the close went
    // through. QDialog's own Esc handling must not follow when the user has chosen to return to
    // the calendar.
    FormKeyPress(key);
    if (key == 27) {
        event->accept();
        return;
    }
    QDialog::keyPressEvent(event);
}
