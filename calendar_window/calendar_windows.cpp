/*
 * Runs the row of month windows on the desktop, each one paired with a back window of the same
 * place and size. SetupCalendarForms takes count, first month and looks from the settings store,
 * makes the missing pairs, places them and passes them to ShowCalendarForm in ascending order,
 * because later windows build on window 1. After that, changes come in through SettingsChanged,
 * Resized and ChangeCalendarMonth, and meet in SetCalendarSize and ChangeCalendarPanelCaption. The
 * window arrays are indexed from 1, Count says how many are in use, and a slot may be empty, so
 * loops test it.
 */
#include "calendar_window/calendar_windows.h"

#include "calendar_window/window_layout.h"
#include "platform/qt_color.h"
#include "platform/start_trace.h"
#include "platform/x11_desktop.h"
#include "rules/notation.h"
#include "settings/data_folder.h"
#include "settings/config_keys.h"
#include "settings/ini_file.h"
#include "settings/qt_font_record.h"
#include "settings/veltra_settings.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QGuiApplication>
#include <QScreen>
#include <QTimer>
#include <QWindow>

#include <algorithm>
#include <memory>

namespace veltra {
namespace {

// Caption shrinking stops here; the caption then overlaps rather than vanish.
constexpr int kSmallestCaptionPoints = 6;

} // namespace

// FSameSize starts from the stored option, so that SettingsChanged can tell the option being
// switched on from its having been on already.
TCalendarWindows::TCalendarWindows(ICalendarWindowsHost &host, TSettingsStore &settings)
    : FHost(host), FSettings(settings), FSameSize(settings.Current().Looks.SameSize)
{
    connect(&FSettings, &TSettingsStore::Changed, this, &TCalendarWindows::SettingsChanged);
}

// A fresh copy on each call, with fonts and the grid font's colour already turned into Qt types. A
// caller that keeps the copy does not see later changes of the store.
TCalendarWindowsSettings TCalendarWindows::Settings() const
{
    const TVeltraSettings &v = FSettings.Current();
    TCalendarWindowsSettings s;
    s.Count = v.Months.Count;
    s.ShowMonth = v.Months.ShowMonth;
    s.YearField = v.Months.YearField;
    s.MonthField = v.Months.MonthField;
    s.MonthMode = v.MonthMode;
    s.SameSize = v.Looks.SameSize;
    s.BackColor = v.Looks.BackColor;
    s.PanelColor = v.Looks.PanelColor;
    s.HolidayTextColor = v.Looks.HolidayTextColor;
    s.DayTextColor = v.Looks.DayTextColor;
    s.AlphaBlend = v.Looks.AlphaBlend;
    s.CalendarFont = FontFromRecord(v.Looks.CalendarFont);
    s.CalendarFontColor = ColorToQColor(v.Looks.CalendarFont.Color);
    s.SystemFont = FontFromRecord(v.Looks.SystemFont);
    s.FontName = QString::fromStdString(v.Looks.CalendarFont.Name);
    s.FirstStartLooks = v.Looks.FirstStartLooks;
    return s;
}

// Goes up to kMaxCalendars, not Count: a smaller count leaves the windows above it in their slots.
// Deleting an empty slot does nothing.
TCalendarWindows::~TCalendarWindows()
{
    for (int n = 1; n <= kMaxCalendars; ++n) {
        delete CalForm[n];
        delete ABackForm[n];
    }
}

// Compares month and year, so the same month of another year does not match. Null when none of the
// windows in use shows the month.
TplCalendarForm *TCalendarWindows::FormShowing(TDateTime d) const
{
    for (int n = 1; n <= Count; ++n) {
        TplCalendarForm *f = CalForm[n];
        if (f && f->Calendar->Month() == MonthOf(d) && f->Calendar->Year() == YearOf(d))
            return f;
    }
    return nullptr;
}

// Makes and places pair n without showing it. The result is false when the place is only
// provisional, and the caller must then arrange all months. c counts the windows made in this
// setup from 0, so it differs from n - 1 when some windows existed before.
bool TCalendarWindows::CreateCalendarForm(int n, int c, bool hasIni, const TIniFile *ini,
                                          const TCalendarWindowsSettings &s)
{
    ICalendarFormHost &formHost = FHost.FormHost();
    auto *form = new TplCalendarForm(n, &formHost);
    auto *back = new TBackForm(n, &formHost);
    form->BackForm = back;
    back->CalForm = form;
    CalForm[n] = form;
    ABackForm[n] = back;
    // Puts the back window under its month again when it becomes active. The slots are looked up
    // at that moment, so an emptied one is simply passed over.
    connect(back, &TBackForm::Activated, this, [this, n](int) {
        if (CalForm[n] && ABackForm[n])
            FHost.Stack().StackBelow(NativeWindowOf(ABackForm[n]), NativeWindowOf(CalForm[n]));
    });

    QScreen *primary = QGuiApplication::primaryScreen();
    const QRect screen = primary ? primary->geometry() : QRect(0, 0, 1024, 768);
    const QRect work = primary ? primary->availableGeometry() : screen;
    const QRect desktop = primary ? primary->virtualGeometry() : screen;
    const TRect workArea{work.x(), work.y(), work.width(), work.height()};
    // A section for the month is enough to count as stored; a single key missing from it takes its
    // value from the default rectangle.
    const bool stored = hasIni && ini && ini->SectionExists(kCalFormLeft(n).Section);
    bool placed = true;
    TRect r;
    if (stored) {
        const TRect def = StoredPlacementDefault(screen.width(), c);
        r = {ReadOr(*ini, kCalFormLeft(n), def.Left), ReadOr(*ini, kCalFormTop(n), def.Top),
             ReadOr(*ini, kCalFormWidth(n), def.Width), ReadOr(*ini, kCalFormHeight(n), def.Height)};
        // The size is bounded before the position, since both corrections below work on the whole
        // rectangle. The bound is the desktop over all screens, so a window may keep a size that
        // suits a screen larger than the primary one.
        const TSize size = BoundedStoredSize({r.Width, r.Height}, {desktop.width(), desktop.height()});
        r.Width = size.Width;
        r.Height = size.Height;
        if (formHost.IsStart())
            r = KeepOnDesktop(r, {desktop.x(), desktop.y(), desktop.width(), desktop.height()});
        else // shown again by a larger count: it must be seen whole
            r = ClampToWorkArea(r, workArea);
    } else if (formHost.IsStart() && hasIni) {
        // A month without a place of its own takes the stored-place default
        // only where that is wholly visible; else every month is arranged.
        r = StoredPlacementDefault(screen.width(), c);
        // One month that fails this test makes the whole setup arrange every month, including
        // those with a good stored place.
        placed = LiesWithin(r, workArea);
    } else if (formHost.IsStart()) {
        // With no ini file at all the computed place counts as final: placed stays true and no
        // arranging follows.
        r = FirstStartPlacement(workArea, c);
    } else {
        // Somewhere visible until the months are arranged.
        TSize size{300, 300};
        if (s.SameSize && n > 1 && CalForm[1])
            size = {CalForm[1]->width(), CalForm[1]->height()};
        // Window n is already in its slot but still has no place of its own, so it is left out.
        // Slots not filled yet are skipped.
        std::vector<TRect> occupied;
        for (int k = 1; k <= Count; ++k)
            if (k != n && CalForm[k])
                occupied.push_back({CalForm[k]->x(), CalForm[k]->y(), CalForm[k]->width(), CalForm[k]->height()});
        r = PlaceNewCalendar(workArea, size, occupied, c);
        // The rectangle only has to be visible; PlaceArranged gives the final one before the
        // window is shown.
        placed = false;
    }
    form->setGeometry(r.Left, r.Top, r.Width, r.Height);
    back->setGeometry(r.Left, r.Top, r.Width, r.Height);
    back->SetColor(form->Calendar->Color());
    back->SetAlphaBlendValue(s.AlphaBlend);
    return placed;
}

// Moves both windows of every pair but does not lay out their contents: ArrangeWindows does that
// afterwards, and during setup ShowCalendarForm does. Window 1's present size is the size asked
// for, with 300 by 300 if there is no window 1. Window n takes places[n - 1], so the arrangement
// must hold at least Count rectangles.
std::vector<TRect> TCalendarWindows::PlaceArranged()
{
    QScreen *primary = QGuiApplication::primaryScreen();
    const QRect work = primary ? primary->availableGeometry() : QRect(0, 0, 1024, 768);
    TSize preferred{300, 300};
    if (CalForm[1])
        preferred = {CalForm[1]->width(), CalForm[1]->height()};
    const std::vector<TRect> places =
        ArrangeCalendars({work.x(), work.y(), work.width(), work.height()}, Count, preferred);
    for (int n = 1; n <= Count; ++n) {
        const TRect &r = places[n - 1];
        if (CalForm[n])
            CalForm[n]->setGeometry(r.Left, r.Top, r.Width, r.Height);
        if (ABackForm[n])
            ABackForm[n]->setGeometry(r.Left, r.Top, r.Width, r.Height);
    }
    return places;
}

// Layout follows the move because it depends on the new size. The host hears of the places last,
// when the windows already have them.
void TCalendarWindows::ArrangeWindows()
{
    const std::vector<TRect> places = PlaceArranged();
    for (int n = 1; n <= Count; ++n) {
        SetCalendarSize(n);
        if (ABackForm[n])
            ABackForm[n]->update();
    }
    FHost.WindowsArranged(places);
}

namespace {

// The first month is painted before the others are made: the window manager
// maps it in the meantime and it is seen a hundred milliseconds sooner. Only
// what the window system sends is handled (its map and expose); the person's
// input waits for the event loop. A manager that never maps the window costs
// at most the limit.
void WaitUntilOnScreen(QWidget *w)
{
    // A widget has no window handle until its native window is made, so before that there is
    // nothing to wait for.
    QWindow *window = w ? w->windowHandle() : nullptr;
    if (!window)
        return;
    QElapsedTimer waited;
    waited.start();
    // Wakes the wait below when no event comes at all.
    QTimer wake;
    // The time limit is tested only between two rounds of event handling. Without this 5 ms tick a
    // silent window system could hold one round far beyond the 150 ms.
    wake.start(5);
    while (!window->isExposed() && waited.elapsed() < 150)
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents | QEventLoop::WaitForMoreEvents);
}

} // namespace

// Dresses, dates, lays out and shows pair n; both windows must exist. The looks come first because
// the layout depends on the fonts. With a first month of November 2024, window 3 is moved on by n
// - 1 = 2 months and shows January 2025.
void TCalendarWindows::ShowCalendarForm(int n, TDateTime firstMonth, const TIniFile *ini)
{
    TplCalendarForm *f = CalForm[n];
    TBackForm *b = ABackForm[n];
    LoadCalendarLooks(n, ini);
    f->Calendar->SetDate(LastDayOfMonth(IncMonth(firstMonth, n - 1)));
    // While this flag is set, SetCalendarSize keeps a font that was read from the month's font
    // file instead of choosing one for the window size.
    CalFormShowing = true;
    SetCalendarSize(n);
    CalFormShowing = false;
    f->SetNavigationVisible(n == 1);
    f->BevelLblTime->setVisible(n == FHost.ShowTimeCalendarNo());
    // The first shape the window is mapped with is already the right
    // one; some compositors never re-read a changed shape.
    f->UpdateShape();
    // Preparing must precede show, while marking and pairing follow it. SetShown repeats the
    // marking and pairing after showing the windows again, but not the preparing.
    X11PrepareDesktopWindow(f);
    X11PrepareDesktopWindow(b);
    f->show();
    b->show();
    X11MarkDesktopWindow(f);
    X11MarkDesktopWindow(b);
    X11PairWithBackWindow(f, b);
    // The month goes to the bottom first and the back window then goes below it. The other way
    // round, the month would end up under its own background.
    FHost.Stack().MoveToBottom(NativeWindowOf(f));
    FHost.Stack().StackBelow(NativeWindowOf(b), NativeWindowOf(f));
    if (n == 1)
        StartMark("first month shown");
}

// Can run again after a change of the count: windows that exist are kept where they are unless all
// must be arranged, and every window in use is dressed and shown anew. Windows above a smaller
// count are not touched here, so they must have been hidden before.
void TCalendarWindows::SetupCalendarForms()
{
    const TCalendarWindowsSettings s = Settings();
    ICalendarFormHost &formHost = FHost.FormHost();
    Count = s.Count;
    const std::string iniPath = FSettings.ConfigIniFile();
    const bool hasIni = QFileInfo::exists(QString::fromStdString(iniPath));
    std::unique_ptr<TIniFile> ini;
    if (hasIni)
        ini = std::make_unique<TIniFile>(iniPath);

    TFirstMonthInput in;
    in.ShowMonth = s.ShowMonth;
    in.YearField = s.YearField;
    in.MonthField = s.MonthField;
    in.IsStart = formHost.IsStart();
    in.StoredTodayCalendarNo = FHost.StoredTodayCalendarNo();
    in.CalendarCount = Count;
    in.Today = formHost.Today();
    const TFirstMonthResult first = FirstMonthShown(in);
    // The chosen month is written back to the entry fields when it differs from them.
    // SettingsChanged acts on the looks and week parts only, so this write causes no work in the
    // windows.
    if (first.FieldsChanged) {
        TVeltraSettings fields = FSettings.Current();
        fields.Months.YearField = std::to_string(first.Year);
        fields.Months.MonthField = std::to_string(first.Month);
        FSettings.Apply(fields, kMonthsPart);
    }

    // A start with every month's place stored puts each month on the screen
    // as soon as it is made: the first is seen while the others are still
    // being made. Otherwise (a first start, a grown count) all are made and
    // placed before any is shown, so that none jumps.
    bool showEarly = formHost.IsStart() && ini;
    // One month without a section ends the early showing for all. With a count of 3 and places
    // stored for 1 and 2 only, all three are made before the first is shown.
    for (int n = 1; showEarly && n <= Count; ++n)
        showEarly = ini->SectionExists(kCalFormLeft(n).Section);
    int created = 0;
    bool placed = true;
    int shown = 0;
    for (int n = 1; n <= Count; ++n) {
        // The call stands left of the && on purpose: with placed first, one provisional place
        // would stop the remaining windows from being made.
        if (!CalForm[n])
            placed = CreateCalendarForm(n, created++, hasIni, ini.get(), s) && placed;
        if (showEarly) {
            ShowCalendarForm(++shown, first.First, ini.get());
            if (n == 1) {
                WaitUntilOnScreen(CalForm[1]);
                StartMark(CalForm[1]->windowHandle()->isExposed() ? "first month on the screen"
                                                                  : "first month not yet on the screen");
            }
        }
    }
    StartMark("month windows made");
    std::vector<TRect> arranged;
    // Done before the remaining windows are shown, so that they are laid out at their final size.
    // Windows kept from an earlier setup are moved as well.
    if (!placed)
        arranged = PlaceArranged();
    // shown continues from the loop above: after an early start it already equals Count and
    // nothing is left to do, otherwise all windows are shown here in order.
    while (shown < Count)
        ShowCalendarForm(++shown, first.First, ini.get());
    ChangeCalendarPanelCaption();
    if (CalForm[1])
        InitDate(CalForm[1]->Calendar->Date());
    if (!arranged.empty())
        FHost.WindowsArranged(arranged);
}

// Covers windows above Count too. FShown is left as it is, so this is not the same as
// SetShown(false).
void TCalendarWindows::HideAll()
{
    for (int n = 1; n <= kMaxCalendars; ++n) {
        if (CalForm[n])
            CalForm[n]->hide();
        if (ABackForm[n])
            ABackForm[n]->hide();
    }
}

// The host is told before the signal goes out, so receivers of the signal find it already
// informed.
void TCalendarWindows::InitDate(TDateTime dd)
{
    FHost.FirstMonthChanged(dd);
    emit FirstMonthChanged(dd);
}

// A missing window is entered as 0, which is no month number, so that the positions of the others
// still match their window numbers.
int TCalendarWindows::TodayCalendarNo(TDateTime today) const
{
    std::vector<int> months;
    for (int n = 1; n <= Count; ++n)
        months.push_back(CalForm[n] ? CalForm[n]->Calendar->Month() : 0);
    return TodayCalendarNoFor(months, today);
}

// Sets only the dates. Captions, ShownDaysChanged and FirstMonthChanged do not follow from here;
// the caller gets the new first month back to continue with.
TDateTime TCalendarWindows::MoveMonthsFor(TDateTime today, int todayCalendarNo)
{
    const TDateTime start = RolloverFirstMonth(today, todayCalendarNo);
    for (int k = 0; k < Count; ++k)
        if (TplCalendarForm *f = CalForm[k + 1])
            f->Calendar->SetDate(LastDayOfMonth(IncMonth(start, k)));
    return start;
}

// tooWide measures the label itself, so each trial size is really set before the question is
// asked. The search may end on a trial that was rejected; the label is then set once more to the
// size that was found.
void TCalendarWindows::ShrinkCaptionWhile(TBevelLabel *label, const std::function<bool()> &tooWide)
{
    QFont f = label->font();
    const int start = f.pointSize();
    const int fit = CaptionPointsThatFit(start, kSmallestCaptionPoints, [&](int points) {
        f.setPointSize(points);
        label->SetLabelFont(f);
        return tooWide();
    });
    if (label->font().pointSize() != fit) {
        f.setPointSize(fit);
        label->SetLabelFont(f);
    }
}

// Rewrites the captions of all windows in use, starting each time from the full header font, so
// that a caption shrunk earlier can grow again when there is room.
void TCalendarWindows::ChangeCalendarPanelCaption()
{
    const int monthMode = std::max(0, FSettings.Current().MonthMode);
    const int showTimeNo = FHost.ShowTimeCalendarNo();
    for (int n = 1; n <= Count; ++n) {
        TplCalendarForm *f = CalForm[n];
        if (!f)
            continue;
        const QString t =
            QString::fromStdString(MonthCaptionText(f->Calendar->Year(), f->Calendar->Month(), monthMode));
        TBevelLabel *label = f->BevelLabel1;
        label->SetLabelFont(f->PanelFont());
        label->SetFontColor(f->PanelFontColor());
        // Tested before n == 1, so window 1 with the clock also takes this branch: its caption
        // starts at 3 and must end 3 pixels before the clock. Window 1 without the clock fits its
        // caption between the navigation buttons and PanelYearMonth.
        if (n == showTimeNo) {
            label->SetCaption(QLatin1Char(' ') + t + QLatin1Char(' '));
            label->move(3, label->y());
            ShrinkCaptionWhile(label, [&] { return label->x() + label->width() > f->BevelLblTime->x() - 3; });
        } else {
            label->SetCaption(t + QLatin1Char(' '));
            if (n == 1) {
                label->move(f->PanelBeforeAfter->x() + f->PanelBeforeAfter->width() + 3, label->y());
                ShrinkCaptionWhile(label, [&] { return label->x() + label->width() > f->PanelYearMonth->x(); });
            } else {
                // Centred and never shrunk: in a panel 300 wide, a label of 120 starts at (300 -
                // 120) / 2 = 90.
                label->move((f->Panel->width() - label->width()) / 2, label->y());
            }
        }
        // The height follows from the final font, so this comes after any shrinking. In a panel 40
        // high, a label of 24 gets 40 - 24 - 3 = 13 as its top and keeps 3 pixels free below.
        label->move(label->x(), f->Panel->height() - label->height() - 3);
        f->ScheduleShapeUpdate();
    }
    // Every change of the months shown passes here.
    TDateTime first = 0, last = 0;
    // The signal is sent even when the range is the same as before, for example after a mere
    // change of size, so receivers must bear repeats. It stays out while the first or last window
    // is missing.
    if (ShownDays(first, last))
        emit ShownDaysChanged(first, last);
}

// The clamp keeps the index within the slots even for a count of 0. Three months from November
// 2024 give 1 November 2024 to 31 January 2025. On false the arguments are left unchanged.
bool TCalendarWindows::ShownDays(TDateTime &first, TDateTime &last) const
{
    const TplCalendarForm *a = CalForm[1];
    const TplCalendarForm *b = CalForm[std::clamp(Count, 1, kMaxCalendars)];
    if (!a || !b)
        return false;
    first = EncodeDate(a->Calendar->Year(), a->Calendar->Month(), 1);
    last = LastDayOfMonth(EncodeDate(b->Calendar->Year(), b->Calendar->Month(), 1));
    return true;
}

// Window 1 leads: its date is corrected first, with the count taken into account, and the others
// are derived from the corrected date, so the months stay consecutive.
void TCalendarWindows::ChangeCalendarMonth()
{
    TplCalendarForm *first = CalForm[1];
    if (!first)
        return;
    first->Calendar->SetDate(LastDayOfMonth(FirstMonthWithin(first->Calendar->Date(), Count)));
    for (int i = 2; i <= Count; ++i)
        if (CalForm[i])
            CalForm[i]->Calendar->SetDate(LastDayOfMonth(IncMonth(first->Calendar->Date(), i - 1)));
    ChangeCalendarPanelCaption();
    InitDate(FirstDayOfMonth(first->Calendar->Date()));
}

// The fonts come from one of three sources: fixed looks on a first start, the month's own font
// file if it can be read, else the common calendar font. PanelFontDataExist records whether the
// file was used, which SetCalendarSize asks later.
void TCalendarWindows::LoadCalendarLooks(int n, const TIniFile *ini)
{
    TplCalendarForm *f = CalForm[n];
    TBackForm *b = ABackForm[n];
    if (!f || !b)
        return;
    const TCalendarWindowsSettings s = Settings();
    // Works because window 1 is dressed and sized before the others.
    if (s.SameSize && n > 1 && CalForm[1]) {
        f->resize(CalForm[1]->size());
        b->resize(f->size());
    }
    const TLooks &looks = FSettings.Current().Looks;
    const bool fromFile = ini && !looks.FirstStartLooks;
    // Window 1's current looks are the defaults of every window, window 1
    // included (it starts white with a money-green header).
    const TMonthLooks m = fromFile ? ReadMonthLooks(*ini, n, looks.Month[1], looks) : FirstStartMonthLooks(looks);
    ApplyMonthLooks(n, m, true);
    // A first start leaves the see-through mark as the tray last set it.
    if (fromFile)
        Opacity.IsCalFormTransparent[n] = m.Transparent;
    b->SetAlphaBlendValue(m.Alpha);
    Opacity.CurrentCalFormAlphaBlendValue[n] = m.Alpha;
    if (!fromFile) {
        QFont grid = s.SystemFont;
        grid.setBold(true);
        f->Calendar->SetGridFont(grid);
        f->Calendar->SetFontColor(ColorToQColor(m.DayText));
        f->SetPanelFont(grid, QColor(0, 255, 0));
        f->setFont(QFont(s.FontName));
        PanelFontDataExist[n] = false;
    } else if (const auto rec = ReadFontFile(PanelFontPath(FSettings.DataFolder(), n))) {
        QFont grid = FontFromRecord(*rec);
        // The file holds the header font, and the grid is smaller by the factor 1.3: a header of
        // 16 gives 12.3, so 12 points. The lower bound of 1 is there because a QFont takes no
        // point size of 0.
        grid.setPointSize(std::max(1, RoundHalfEven(rec->Size / 1.3)));
        f->Calendar->SetGridFont(grid);
        f->Calendar->SetFontColor(ColorToQColor(m.DayText));
        f->SetPanelFont(FontFromRecord(*rec), ColorToQColor(rec->Color));
        f->setFont(QFont(QString::fromStdString(rec->Name)));
        PanelFontDataExist[n] = true;
    } else {
        PanelFontDataExist[n] = false;
        f->Calendar->SetGridFont(s.CalendarFont);
        f->Calendar->SetFontColor(s.CalendarFontColor);
        QFont header = s.CalendarFont;
        header.setBold(true);
        f->SetPanelFont(header, s.CalendarFontColor);
        f->setFont(QFont(s.CalendarFont.family()));
    }
    // Must be set before the Apply below, which can come back through SettingsChanged. This window
    // then passes the guard in ApplyMonthLooks and finds nothing different, while windows not yet
    // dressed are left alone.
    FLoaded[n] = true;
    // Applied already: the settings only keep it.
    TVeltraSettings kept = FSettings.Current();
    kept.Looks.Month[n] = m;
    FSettings.Apply(kept, kLooksPart);
}

// With dressing the looks are set whatever the window has now; without it a window that was never
// dressed is skipped, since its stored looks may not have been read yet.
void TCalendarWindows::ApplyMonthLooks(int n, const TMonthLooks &m, bool dressing)
{
    TplCalendarForm *f = CalForm[n];
    if (!f || (!dressing && !FLoaded[n]))
        return;
    // Dressing a month sets everything; a change sets what differs, and as
    // the dialog's apply does, with the entry fields and a repaint.
    if (dressing || f->Color() != m.Back) {
        f->SetColor(m.Back);
        if (ABackForm[n])
            ABackForm[n]->SetColor(m.Back);
        if (!dressing) {
            f->SetEntryFieldColor(m.Back);
            f->Calendar->update();
        }
    }
    if (dressing || f->PanelColor() != m.Panel)
        f->SetPanelColor(m.Panel);
    // Only the record is updated here; LoadCalendarLooks sets the colour on the grid together with
    // its font.
    if (dressing) {
        // The grid font's colour comes with the font.
        NoHolidayTextColor[n] = m.DayText;
    } else if (NoHolidayTextColor[n] != m.DayText) {
        f->Calendar->SetFontColor(ColorToQColor(m.DayText));
        NoHolidayTextColor[n] = m.DayText;
        f->Calendar->update();
    }
    if (HolidayTextColor[n] != m.HolidayText) {
        HolidayTextColor[n] = m.HolidayText;
        if (!dressing)
            f->Calendar->update();
    }
    if (dressing || f->TextOutline() != m.TextOutline)
        f->SetTextOutline(m.TextOutline);
}

void TCalendarWindows::SettingsChanged(TSettingsParts parts)
{
    const TVeltraSettings &s = FSettings.Current();
    if (parts.Has(kLooksPart)) {
        // Runs for every change of the looks, whichever month it concerns; the comparisons in
        // ApplyMonthLooks keep unchanged months from being repainted.
        for (int n = 1; n <= Count; ++n)
            ApplyMonthLooks(n, s.Looks.Month[n], false);
        // The windows follow here, not in the dialog: the tray menu's item
        // must work in a run where the dialog was never built.
        if (s.Looks.SameSize && !FSameSize && Count > 1)
            SameSizeAsFirst();
        // Kept for the next change: only the step from off to on resizes the windows, so a later
        // change of, say, a colour leaves sizes alone.
        FSameSize = s.Looks.SameSize;
    }
    if (parts.Has(kWeekPart)) {
        ChangeCalendarPanelCaption();
        RepaintCalendars();
    }
}

TMonthFonts TCalendarWindows::Fonts(int n) const
{
    const TplCalendarForm *f = Form(n);
    if (!f)
        return {};
    return {RecordFromFont(f->Calendar->GridFont(), f->Calendar->FontColor()),
            RecordFromFont(f->PanelFont(), f->PanelFontColor())};
}

// The range is tested before the array is read, so an unknown number gives opacity 0 and no
// see-through mark.
TMonthOpacity TCalendarWindows::OpacityOf(int n) const
{
    const TBackForm *b = Back(n);
    return {b ? b->AlphaBlendValue() : 0, n >= 1 && n <= kMaxCalendars && Opacity.IsCalFormTransparent[n]};
}

int TCalendarWindows::Width(int n) const
{
    return Form(n) ? Form(n)->width() : 0;
}

int TCalendarWindows::Height(int n) const
{
    return Form(n) ? Form(n)->height() : 0;
}

// Resizes the month window alone; neither the back window nor the layout is adjusted here, as
// Resized does.
void TCalendarWindows::SetSize(int n, int width, int height)
{
    if (TplCalendarForm *f = Form(n))
        f->resize(width, height);
}

// Hiding first matters when the count falls: the setup shows only windows 1 to Count, and the ones
// above stay hidden.
void TCalendarWindows::SetUp(bool hideFirst)
{
    if (hideFirst)
        HideAll();
    SetupCalendarForms();
}

bool TCalendarWindows::FirstShownMonth(int &year, int &month) const
{
    const TplCalendarForm *first = Form(1);
    if (!first)
        return false;
    year = first->Calendar->Year();
    month = first->Calendar->Month();
    return true;
}

// Only the header font is written, as LoadCalendarLooks derives the grid font from it. Once the
// file exists, the next load prefers it to the common calendar font.
void TCalendarWindows::SavePanelFonts() const
{
    const std::string data = FSettings.DataFolder();
    for (int n = 1; n <= Count; ++n)
        if (CalForm[n])
            WriteFontFile(PanelFontPath(data, n),
                          RecordFromFont(CalForm[n]->PanelFont(), CalForm[n]->PanelFontColor()));
}

void TCalendarWindows::ApplyCalendarFont(int calNo)
{
    TplCalendarForm *f = Form(calNo);
    if (!f)
        return;
    const TCalendarWindowsSettings s = Settings();
    QFont grid = f->Calendar->GridFont();
    grid.setFamily(s.CalendarFont.family());
    grid.setBold(s.CalendarFont.bold());
    grid.setItalic(s.CalendarFont.italic());
    grid.setUnderline(s.CalendarFont.underline());
    grid.setStrikeOut(s.CalendarFont.strikeOut());
    grid.setPointSize(s.CalendarFont.pointSize());
    f->Calendar->SetGridFont(grid);
    QFont header = grid;
    header.setPointSize(std::max(1, RoundHalfEven(s.CalendarFont.pointSize() * 1.3)));
    f->SetPanelFont(header, s.CalendarFontColor);
    f->setFont(QFont(s.CalendarFont.family()));
    // The chosen size stays; the window is laid out around it.
    const bool was = FontChangedByBtn;
    // Makes SetCalendarSize keep the font just set. The former value is put back, not false, so
    // that a caller that had set the flag keeps it.
    FontChangedByBtn = true;
    SetCalendarSize(calNo);
    FontChangedByBtn = was;
    // SetCalendarSize places the clock label only from window 2 on, so window 1 depends on this
    // call.
    if (calNo == FHost.ShowTimeCalendarNo())
        f->PlaceClockLabel(FHost.TimeText());
}

// The number is used as an index directly and must lie within the slots. Going from 180 to 0 sets
// the see-through mark but keeps 180 as the remembered value.
void TCalendarWindows::SetAlpha(int calNo, int value)
{
    if (!ABackForm[calNo])
        return;
    ABackForm[calNo]->SetAlphaBlendValue(value);
    Opacity.IsCalFormTransparent[calNo] = value == 0;
    // The value the tray's opacity commands go back to.
    if (value > 0)
        Opacity.CurrentCalFormAlphaBlendValue[calNo] = value;
}

void TCalendarWindows::RepaintCalendars()
{
    // repaint draws at once, where update would wait for the event loop.
    for (int n = 1; n <= Count; ++n)
        if (CalForm[n])
            CalForm[n]->Calendar->repaint();
}

// Redraws a single day cell. Nothing happens while the months are hidden or when no window shows
// that month.
void TCalendarWindows::RepaintOneDayCalendar(TDateTime d)
{
    if (!FShown)
        return;
    if (TplCalendarForm *f = FormShowing(d))
        f->Calendar->UpdateDay(DayOf(d));
}

void TCalendarWindows::RestackBackWindows()
{
    for (int n = 1; n <= Count; ++n) {
        TplCalendarForm *f = CalForm[n];
        TBackForm *b = ABackForm[n];
        if (f && b && f->isVisible())
            FHost.Stack().StackBelow(NativeWindowOf(b), NativeWindowOf(f));
    }
}

void TCalendarWindows::SetShown(bool show)
{
    FShown = show;
    for (int n = 1; n <= Count; ++n) {
        TplCalendarForm *f = CalForm[n];
        TBackForm *b = ABackForm[n];
        if (!f || !b)
            continue;
        f->setVisible(show);
        b->setVisible(show);
        if (show) {
            X11MarkDesktopWindow(f);
            X11MarkDesktopWindow(b);
            X11PairWithBackWindow(f, b);
            FHost.Stack().StackBelow(NativeWindowOf(b), NativeWindowOf(f));
        }
    }
}

// Lays out one window but renews the captions of all, so it can also emit ShownDaysChanged. The
// font is kept after a deliberate font change, or while a window with its own font file is being
// shown.
void TCalendarWindows::SetCalendarSize(int calNo)
{
    TplCalendarForm *f = Form(calNo);
    if (!f)
        return;
    const bool keepFont = FontChangedByBtn || (CalFormShowing && PanelFontDataExist[calNo]);
    f->LayoutForSize(!keepFont);
    ChangeCalendarPanelCaption();
    if (calNo >= 2)
        f->PlaceClockLabel(FHost.TimeText());
}

void TCalendarWindows::Resized(int calNo, bool toAll)
{
    TplCalendarForm *f = Form(calNo);
    if (!f)
        return;
    SetCalendarSize(calNo);
    if (toAll) {
        for (int k = 1; k <= Count; ++k) {
            if (k == calNo || !CalForm[k])
                continue;
            CalForm[k]->resize(f->size());
            SetCalendarSize(k);
        }
    }
    // Lets pending resize events take effect before the back windows copy the sizes. Any handler
    // may run in here, so the slots are read again afterwards and f is no longer used.
    QCoreApplication::processEvents();
    for (int k = 1; k <= Count; ++k) {
        if (CalForm[k] && ABackForm[k]) {
            ABackForm[k]->resize(CalForm[k]->size());
            ABackForm[k]->update();
        }
    }
}

// Both windows of each pair are resized here directly, without the event round of Resized.
// Positions stay as they are.
void TCalendarWindows::SameSizeAsFirst()
{
    TplCalendarForm *first = CalForm[1];
    if (!first)
        return;
    for (int n = 2; n <= Count; ++n) {
        if (!CalForm[n])
            continue;
        CalForm[n]->resize(first->size());
        if (ABackForm[n])
            ABackForm[n]->resize(first->size());
        SetCalendarSize(n);
    }
}

} // namespace veltra
