#include "app/app_log.h"
#include "app/main_form.h"

#include "app/calendar_windows_host.h"
#include "platform/message_box.h"
#include "platform/open_address.h"
#include "app/signal_watcher.h"
#include "app/theme.h"
#include "platform/x11_desktop.h"
#include "rules/holidays.h"
#include "settings/data_folder.h"
#include "settings/config_keys.h"
#include "settings/ini_file.h"
#include "schedules/day_cell_source.h"
#include "schedules/schedule_store.h"

#include <QActionGroup>
#include <QApplication>
#include <QCoreApplication>
#include <QCursor>
#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QLocale>
#include <QMessageBox>
#include <QPainter>
#include <QScreen>
#include <QThread>
#include <QTime>
#include <QToolTip>
#include <QWheelEvent>

#include <cstdio>

namespace veltra {

QIcon VeltraIcon()
{
    QPixmap pm(32, 32);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    p.setBrush(QColor(164, 38, 45));
    p.setPen(Qt::NoPen);
    p.drawRoundedRect(2, 4, 28, 26, 4, 4);
    p.setBrush(Qt::white);
    p.drawRect(5, 11, 22, 16);
    p.setPen(QColor(164, 38, 45));
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 4; ++c)
            p.drawPoint(8 + c * 5, 14 + r * 5);
    return QIcon(pm);
}

namespace {

std::string LookUpSekki(TDateTime d)
{
    return veltra::GetSekki(d);
}

} // namespace

TVeltraMainForm::TVeltraMainForm(IClock &clock, IKeyState &keys, IWindowStack &stack, TSettingsStore &settings)
    : Clock(clock), Keys(keys), Stack(stack), Settings(settings), OpenAddress(OpenWebAddress), OpenFile(OpenLocalFile),
      FSekki(LookUpSekki), FCalendarsHost(std::make_unique<TCalendarWindowsHost>(*this))
{
    Calendars = std::make_unique<TCalendarWindows>(*FCalendarsHost, Settings);
    Timer1.setInterval(1000);
    connect(&Timer1, &QTimer::timeout, this, &TVeltraMainForm::Timer1Timer);
    connect(&Settings, &TSettingsStore::Changed, this, &TVeltraMainForm::SettingsChanged);
}

void TVeltraMainForm::SettingsChanged(TSettingsParts parts)
{
    const TVeltraSettings &s = Settings.Current();
    const int count = s.Months.Count;
    if (parts.Has(kMonthsPart) && count >= 1 && count <= kMaxCalendars && SubMenuCalendarCount[count])
        SubMenuCalendarCount[count]->setChecked(true);
    if (parts.Has(kLooksPart)) {
        if (MenuSameSize)
            MenuSameSize->setChecked(s.Looks.SameSize);
        if (MenuTextBackColorOpaque)
            MenuTextBackColorOpaque->setChecked(s.Looks.TextBackColorOpaque);
    }
}

TVeltraMainForm::~TVeltraMainForm()
{
    // A split under way ends within its budget; what it posts is dropped
    // with this object.
    if (FImportWorker.joinable())
        FImportWorker.join();
    if (qApp)
        qApp->removeEventFilter(this);
    // The windows go while everything they may call on still stands; what
    // they say on their way out, as during the start, is not acted on.
    FIsStart = true;
    Calendars.reset();
    delete PopupMenu1;
}

void TVeltraMainForm::FormCreate()
{
    Folda = QCoreApplication::applicationDirPath();
    DataFolda = QString::fromStdString(FindDataFolder(TUserFolders::FromProcess()));
    FIsStart = true;
    CurrentDate = Today();
    ScheduleStore = std::make_unique<TScheduleStore>(DataFolda.toStdString());
    // Start-up cannot go on without the data folder. It may sit on a drive
    // that is still being mounted, so it is tried for a while; then the
    // person is told why nothing starts, rather than waiting on nothing.
    for (int attempt = 1;; ++attempt) {
        std::string error;
        if (CreateDataFolder(DataFolda.toStdString(), &error))
            break;
        // Straight to stderr, not through the log: with no box to show
        // (VELTRA_NO_MODAL) this line is what is read of a start that waits.
        std::fprintf(stderr, "Veltra: %s\n", error.c_str());
        if (TSignalWatcher::Requested())
            return;
        if (attempt >= DataFolderAttempts) {
            DataFolderError = QString::fromStdString(error);
            return;
        }
        QThread::msleep(kDataFolderRetryMs);
    }
    // The per-session lock misses a second start from another environment
    // (su, sudo -u, a terminal without the session's variables); both would
    // then write the same settings and schedules. Taken before anything in
    // the folder is touched, as the stale-write sweep would remove the
    // other program's writes in progress.
    const auto claimed = FDataFolderLock.TryAcquireAnyOwner(InstanceLockPath(DataFolda.toStdString()));
    if (claimed == TSingleInstanceLock::TResult::HeldByOther) {
        DataFolderInUse = true;
        return;
    }
    // A folder that cannot hold the lock file cannot hold our writes either,
    // so a second program could not overwrite anything through it.
    if (claimed == TSingleInstanceLock::TResult::Failed)
        qCWarning(AppLog, "%s: cannot be locked", InstanceLockPath(DataFolda.toStdString()).c_str());
    // Nothing of ours writes yet: what is left from earlier runs is stale.
    RemoveStaleWrites(DataFolda.toStdString());
    qApp->installEventFilter(this);
    connect(qApp, &QGuiApplication::applicationStateChanged, this, [this](Qt::ApplicationState state) {
        if (state == Qt::ApplicationActive)
            ApplicationEvents1Activate();
        else if (state == Qt::ApplicationInactive)
            ApplicationEvents1Deactivate();
    });
    CreatePopupMenu();
    // Without a tray the program still starts; the icon is created when a
    // tray appears. On X11 a tray announces itself; asking the X server every
    // second instead woke the program for nothing.
    if (QSystemTrayIcon::isSystemTrayAvailable())
        CreateTrayIcon();
    FTrayWatched = X11WatchTrayManager(this, [this] { TrayAreaChanged(); });
    X11WatchActiveWindow(this, [this] { ApplicationEvents1Deactivate(); });
    ShowTimeCalendarNo = DefaultOf(kShowTimeCalendarNo);
    const QString ini = DataFolda + QStringLiteral("/Config.ini");
    if (QFileInfo::exists(ini)) {
        if (IsReadOnlyFile(ini.toStdString()))
            FReadOnlyAtStart = ini.toStdString();
        TIniFile file(ini.toStdString());
        if (file.Status() == TReadStatus::Failed || file.Status() == TReadStatus::TooLarge)
            FUnusableAtStart = ini.toStdString();
        ScheduleStore->Load(file);
        TodayCalendarNo = Read(file, kCalendarTodayCalendarNo);
        ShowTimeCalendarNo = Read(file, kShowTimeCalendarNo);
    }
}

void TVeltraMainForm::SetIsStart(bool v)
{
    FIsStart = v;
    // Not during the start: a box would hold it up, and the start lets the
    // window system's events through while the first month goes on the
    // screen. Queued, as the start's last steps are still to run.
    if (!v && !FReadOnlyAtStart.empty()) {
        const TReadOnlyFileError notice(FReadOnlyAtStart);
        FReadOnlyAtStart.clear();
        QMetaObject::invokeMethod(
            this, [this, notice] { ReportWriteError(notice); }, Qt::QueuedConnection);
    }
    if (!v && !FUnusableAtStart.empty() && !FUnusableNoted) {
        FUnusableNoted = true;
        QMetaObject::invokeMethod(
            this,
            [this] {
                ShowMessage(QStringLiteral("%1 を設定ファイルとして読み書きできないため、設定は既定のままになり、"
                                           "変更も保存されません。\n通常のファイルに戻すか、取り除いてください。")
                                .arg(QString::fromStdString(FUnusableAtStart)));
            },
            Qt::QueuedConnection);
    }
}

void TVeltraMainForm::CreateTrayIcon()
{
    auto *tray = new QSystemTrayIcon(VeltraIcon(), this);
    tray->setToolTip(QStringLiteral("ヴェルトラ"));
    tray->setContextMenu(nullptr);
    connect(tray, &QSystemTrayIcon::activated, this, [this](QSystemTrayIcon::ActivationReason reason) {
        if (FIsStart)
            return;
        if (reason == QSystemTrayIcon::Context)
            ShowTrayPopup(QCursor::pos());
        else if (reason == QSystemTrayIcon::Trigger)
            TrayIconLeftClick();
    });
    tray->show();
    TrayIcon1 = tray;
}

void TVeltraMainForm::TrayAreaChanged()
{
    if (!TrayIcon1 && QSystemTrayIcon::isSystemTrayAvailable())
        CreateTrayIcon();
}

void TVeltraMainForm::CreatePopupMenu()
{
    PopupMenu1 = new QMenu();
    ApplyMenuLook(PopupMenu1);
    auto add = [this](const char *caption) { return PopupMenu1->addAction(QString::fromUtf8(caption)); };
    MenuEditSchedule = add("予定の登録(&D)");
    MenuShowConfig = add("設定画面表示(&S)");
    MenuSearchSchedule = add("予定の検索(&K)");
    MenuExportSchedules = add("予定の書き出し(&G)…");
    MenuImportSchedules = add("予定の読み込み(&I)…");
    PopupMenu1->addSeparator();
    MenuSameSize = add("カレンダーはすべて同サイズにする(&O)");
    MenuSameSize->setCheckable(true);
    MenuSameSize->setChecked(true);
    MenuCalendarCount = PopupMenu1->addMenu(QStringLiteral("表示する月数(&C)"));
    auto *group = new QActionGroup(MenuCalendarCount);
    for (int i = 1; i <= 12; ++i) {
        QAction *item = MenuCalendarCount->addAction(QString::fromStdString(CountItemCaption(i)));
        item->setCheckable(true);
        item->setChecked(i == 1);
        item->setData(i);
        group->addAction(item);
        SubMenuCalendarCount[i] = item;
    }
    MenuArrange = add("カレンダーを整列(&A)");
    MenuTextBackColorOpaque = add("予定の文字の背景を不透明にする(&B)");
    MenuTextBackColorOpaque->setCheckable(true);
    PopupMenu1->addSeparator();
    MenuTransparentColor = add("この月の背景色を透明にする(&T)");
    MenuTransparentColor->setCheckable(true);
    MenuNoTransparentColor = add("この月の背景色を不透明にする(&F)");
    MenuNoTransparentColor->setCheckable(true);
    MenuShowTime = add("この月に現在時刻を表示する(&N)");
    MenuShowTime->setCheckable(true);
    MenuShowTime->setChecked(true);
    MenuShowTime->setEnabled(false);
    PopupMenu1->addSeparator();
    MenuWhatDay = add("この日何の日?(&W)");
    MenuShowWeatherSite = add("天気予報サイトを表示(&X)");
    PopupMenu1->addSeparator();
    MenuHelp = add("使い方(&H)");
    MenuVersion = add("バージョン情報(&V)");
    PopupMenu1->addSeparator();
    MenuShowCalendar = add("カレンダー表示(&A)");
    MenuShowCalendar->setCheckable(true);
    MenuShowCalendar->setChecked(true);
    MenuEnd = add("終了(&E)");

    // Qt toggles a checkable item before `triggered`; these two commands set
    // their own check marks, so the automatic toggle is undone first.
    for (QAction *item : {MenuTransparentColor, MenuNoTransparentColor})
        connect(item, &QAction::triggered, this, [this, item] {
            item->setChecked(!item->isChecked());
            SeeThroughClick(item == MenuTransparentColor);
        });
    connect(MenuShowCalendar, &QAction::triggered, this, &TVeltraMainForm::MenuShowCalendarClick);
    connect(MenuTextBackColorOpaque, &QAction::triggered, this, &TVeltraMainForm::MenuTextBackColorOpaqueClick);
    connect(MenuEnd, &QAction::triggered, this, &TVeltraMainForm::Close);
    connect(MenuEditSchedule, &QAction::triggered, this, &TVeltraMainForm::MenuEditScheduleClick);
    connect(MenuShowConfig, &QAction::triggered, this, &TVeltraMainForm::MenuShowConfigClick);
    connect(MenuSearchSchedule, &QAction::triggered, this, &TVeltraMainForm::MenuSearchScheduleClick);
    connect(MenuExportSchedules, &QAction::triggered, this, &TVeltraMainForm::MenuExportSchedulesClick);
    connect(MenuImportSchedules, &QAction::triggered, this, &TVeltraMainForm::MenuImportSchedulesClick);
    connect(MenuSameSize, &QAction::triggered, this, [this] { MenuSameSizeClick(true); });
    for (int i = 1; i <= 12; ++i)
        connect(SubMenuCalendarCount[i], &QAction::triggered, this, [this, i] { MenuCalendarCountItemClick(i); });
    connect(MenuShowTime, &QAction::triggered, this, &TVeltraMainForm::MenuShowTimeClick);
    connect(MenuArrange, &QAction::triggered, this, &TVeltraMainForm::MenuArrangeClick);
    connect(MenuWhatDay, &QAction::triggered, this, &TVeltraMainForm::MenuWhatDayClick);
    connect(MenuShowWeatherSite, &QAction::triggered, this, &TVeltraMainForm::MenuShowWeatherSiteClick);
    connect(MenuHelp, &QAction::triggered, this, &TVeltraMainForm::MenuHelpClick);
    connect(MenuVersion, &QAction::triggered, this, &TVeltraMainForm::MenuVersionClick);
    // Entry points are wired after the menu is built; whichever opener shows
    // the menu, its items match the windows that exist by then.
    connect(PopupMenu1, &QMenu::aboutToShow, this, &TVeltraMainForm::EnableWindowItems);
}

void TVeltraMainForm::FormCloseQuery()
{
    // Before the settings set the months up there is nothing to store, and
    // what would be written is not yet what the person has.
    if (!Calendars->CalForm[1])
        return;
    emit LayoutStoring();
    TCloseLayoutInput in;
    for (int n = 1; n <= Calendars->Count; ++n) {
        TplCalendarForm *f = Calendars->CalForm[n];
        TBackForm *b = Calendars->ABackForm[n];
        if (!f)
            continue;
        in.Calendars.push_back({{f->x(), f->y(), f->width(), f->height()},
                                Calendars->Opacity.IsCalFormTransparent[n],
                                b ? b->AlphaBlendValue() : 0,
                                f->Calendar->Month()});
    }
    const TMonthsShown &shown = Settings.Current().Months;
    in.ShowMonth = shown.ShowMonth;
    in.YearField = shown.YearField;
    in.MonthField = shown.MonthField;
    in.Today = Today();
    const auto writes = CloseLayoutWrites(in, TodayCalendarNo);
    try {
        TIniFile ini(Settings.ConfigIniFile());
        ApplyIniWrites(ini, writes);
    } catch (const TReadOnlyFileError &e) {
        // Said already, as a rule, when the run began; the frozen file is as
        // its owner wants it.
        if (!FReadOnlyNoted)
            qCWarning(AppLog, "%s: read-only, the layout is not stored", e.Path().c_str());
    } catch (const std::exception &e) {
        // The session may be ending: there is nobody to show a box to.
        qCWarning(AppLog, "%s", e.what());
    }
}

void TVeltraMainForm::LayoutChanged()
{
    FLayoutStore.Changed(Clock.TickCount());
}

void TVeltraMainForm::Close()
{
    if (!FClosed) {
        FClosed = true;
        // The editor's question would hold the end, and nobody may be left
        // to answer it.
        emit Ending();
        Timer1.stop();
        FormCloseQuery();
    }
    // quit() is lost when no event loop runs yet (a signal during start-up);
    // queued, it waits for the loop and ends it.
    QMetaObject::invokeMethod(QCoreApplication::instance(), &QCoreApplication::quit, Qt::QueuedConnection);
}

void TVeltraMainForm::ReportWriteError(const std::exception &e)
{
    if (const auto *readOnly = dynamic_cast<const TReadOnlyFileError *>(&e)) {
        if (FReadOnlyNoted)
            return;
        FReadOnlyNoted = true;
        ShowMessage(QStringLiteral("%1 は読み取り専用のため、設定の変更は保存されません。\n"
                                   "保存するには、このファイルに書き込みを許可してください。")
                        .arg(QString::fromStdString(readOnly->Path())));
        return;
    }
    // Said once, when the run began.
    if (const auto *file = dynamic_cast<const TFileError *>(&e);
        file && FUnusableNoted && file->Path() == FUnusableAtStart) {
        qCWarning(AppLog, "%s", e.what());
        return;
    }
    ShowMessage(QString::fromStdString(e.what()));
}

void TVeltraMainForm::Timer1Timer()
{
    Tick.Run();
}

void TVeltraMainForm::DayChangeStep()
{
    const TDateTime today = Today();
    if (today != CurrentDate) {
        const TDateTime yesterday = CurrentDate;
        CurrentDate = today;
        // Today's mark leaves one cell and lands on another.
        RepaintOneDayCalendar(yesterday);
        RepaintOneDayCalendar(today);
    }
}

void TVeltraMainForm::MonthClockAndStackStep()
{
    MonthRollover(Today());
    if (FLayoutStore.Due(Clock.TickCount()))
        FormCloseQuery();
    if (!FTrayWatched)
        TrayAreaChanged();
    if (!Calendars->Shown())
        return;
    if (ShowTimeCalendarNo >= 2 && ShowTimeCalendarNo <= Calendars->Count && Calendars->CalForm[ShowTimeCalendarNo])
        Calendars->CalForm[ShowTimeCalendarNo]->BevelLblTime->SetCaption(TimeText() + QLatin1Char(' '));
    Calendars->RestackBackWindows();
}

bool TVeltraMainForm::PauseTick()
{
    const bool ticking = Timer1.isActive();
    Timer1.stop();
    return ticking;
}

void TVeltraMainForm::ResumeTick(bool wasRunning)
{
    if (wasRunning)
        Timer1.start();
}

void TVeltraMainForm::SetChosenDay(int calNo, TDateTime d)
{
    ScheduleFormNo = calNo;
    TempScheduleDate = d;
}

void TVeltraMainForm::SetBlink(bool doing, TDateTime day, bool inverted)
{
    FBlink.Doing = doing;
    FBlink.Day = day;
    FBlink.Inverted = inverted;
}

void TVeltraMainForm::ShowSyncFailure(const QString &text)
{
    if (TrayIcon1 && TrayIcon1->isVisible())
        TrayIcon1->showMessage(QStringLiteral("Veltra"), text.toHtmlEscaped(), QSystemTrayIcon::Warning);
    else
        ShowMessageBox(text, TMessageKind::Critical);
}

void TVeltraMainForm::SessionEnding()
{
    emit Ending();
    FormCloseQuery();
}

void TVeltraMainForm::MonthRollover(TDateTime today)
{
    if (TodayCalendarNo < 1 || TodayCalendarNo > Calendars->Count)
        return;
    TplCalendarForm *shown = Calendars->CalForm[TodayCalendarNo];
    if (!shown || shown->Calendar->Month() == MonthOf(today))
        return;
    const TDateTime start = Calendars->MoveMonthsFor(today, TodayCalendarNo);
    if (Settings.Current().Months.ShowMonth == 1) {
        TVeltraSettings s = Settings.Current();
        s.Months.YearField = std::to_string(YearOf(start));
        s.Months.MonthField = std::to_string(MonthOf(start));
        Settings.Apply(s, kMonthsPart);
    }
    Calendars->ChangeCalendarPanelCaption();
    Calendars->InitDate(start);
    TodayCalendarNo = Calendars->TodayCalendarNo(today);
}

std::string TVeltraMainForm::GetSekki(TDateTime d) const
{
    // A day's solar term never changes; the library computes two Sun
    // positions for it, a large share of a grid's paint.
    return FSekki.Get(d);
}

QString TVeltraMainForm::TimeText() const
{
    const double fraction = Clock.Now() - std::floor(Clock.Now());
    const int secs = static_cast<int>(std::lround(fraction * 86400.0)) % 86400;
    const QTime t(secs / 3600, secs / 60 % 60, secs % 60);
    const QString format =
        QString::fromStdString(ClockTimeFormat(QLocale::system().timeFormat(QLocale::LongFormat).toStdString()));
    return t.toString(format);
}

const TWeekSettings &TVeltraMainForm::WeekSettings() const
{
    return Settings.Current().Week;
}

TColor TVeltraMainForm::HolidayTextColor(int calNo) const
{
    return calNo >= 1 && calNo <= kMaxCalendars ? Calendars->HolidayTextColor[calNo] : 0xFF;
}

TColor TVeltraMainForm::NoHolidayTextColor(int calNo) const
{
    return calNo >= 1 && calNo <= kMaxCalendars ? Calendars->NoHolidayTextColor[calNo] : 0;
}

bool TVeltraMainForm::TextBackColorOpaque() const
{
    return Settings.Current().Looks.TextBackColorOpaque;
}

TDateTime TVeltraMainForm::Today() const
{
    return std::floor(Clock.Now());
}

bool TVeltraMainForm::IsBlinkDay(TDateTime date, bool &inverted) const
{
    inverted = FBlink.Inverted;
    return FBlink.Doing && date == FBlink.Day;
}

TDayCellData TVeltraMainForm::DayCell(TDateTime date) const
{
    if (FDaySource)
        return FDaySource->DayCell(date);
    return ScheduleStore ? DayCellFromStore(*ScheduleStore, date) : TDayCellData{};
}

bool TVeltraMainForm::IsHoliday(TDateTime date, std::string &name) const
{
    return veltra::IsHoliday(date, name);
}

void TVeltraMainForm::OnCalendarPanelClickEvent(TplCalendarForm *form)
{
    if (IsEditorVisible())
        return;
    ActiveCalFormNo = form->Tag;
    form->Panel->setFocus();
}

void TVeltraMainForm::OnCalendarClickEvent(TplCalendarForm *form, const QPoint &gridPos)
{
    if (FIsStart || IsEditorVisible())
        return;
    ActiveCalFormNo = form->Tag;
    // A day, also through a see-through part of its cell: the day becomes the
    // chosen one and its schedule opens.
    const int d = form->Calendar->DayAtPoint(gridPos);
    TDateTime day = 0;
    if (d < 1 || !TryEncodeDate(form->Calendar->Year(), form->Calendar->Month(), d, day))
        return;
    ScheduleFormNo = form->Tag;
    TempScheduleDate = day;
    emit ScheduleEditorRequested(form->Tag, day,
                                 Keys.IsKeyDown(TKey::Shift) ||
                                     QGuiApplication::queryKeyboardModifiers().testFlag(Qt::ShiftModifier));
}

void TVeltraMainForm::ShowSizeHint(TplCalendarForm *form, const QPoint &globalPos)
{
    // While a desktop's effects fade or slide a tip in, hideText() does not
    // see it yet: asked away in that time, it came up all the same and stayed
    // over a month that had moved or gone. This tip comes up at once.
    QApplication::setEffectEnabled(Qt::UI_FadeTooltip, false);
    QApplication::setEffectEnabled(Qt::UI_AnimateTooltip, false);
    QToolTip::showText(globalPos,
                       QStringLiteral("<b>カレンダーサイズ</b><br>%1X%2").arg(form->width()).arg(form->height()), form,
                       QRect(), 2000);
}

void TVeltraMainForm::HideSizeHint()
{
    QToolTip::hideText();
}

void TVeltraMainForm::ShowHintForm(int calNo)
{
    // The popup records where the cursor was when it opens.
    emit DayPopupRequested(calNo);
}

void TVeltraMainForm::ToggleTransparent(int calNo)
{
    if (!Calendars->Back(calNo))
        return;
    ActiveCalFormNo = calNo;
    MenuTransparentColor->setCheckable(true);
    MenuTransparentColor->setChecked(Calendars->ABackForm[calNo]->AlphaBlendValue() == 0);
    SeeThroughClick(true);
}

void TVeltraMainForm::SeeThroughClick(bool transparent)
{
    const int n = ActiveCalFormNo;
    if (FIsStart || n < 1 || n > Calendars->Count || !Calendars->ABackForm[n])
        return;
    TCalendarOpacity &opacity = Calendars->Opacity;
    QAction *item = transparent ? MenuTransparentColor : MenuNoTransparentColor;
    QAction *other = transparent ? MenuNoTransparentColor : MenuTransparentColor;
    if (other->isChecked()) {
        other->setChecked(false);
        opacity.IsCalFormTransparent[n] = false;
        opacity.RestoreAlpha(n);
    }
    item->setChecked(!item->isChecked());
    if (transparent)
        opacity.IsCalFormTransparent[n] = item->isChecked();
    if (item->isChecked())
        opacity.Hold(n, transparent ? 0 : 255);
    else
        opacity.RestoreAlpha(n);
    try {
        opacity.WriteKeys(Settings.ConfigIniFile(), n, transparent);
    } catch (const std::exception &e) {
        ReportWriteError(e);
    }
}

void TVeltraMainForm::MenuShowCalendarClick()
{
    if (FIsStart)
        return;
    const bool show = MenuShowCalendar->isChecked();
    // Without a tray icon the month windows are the only way to this menu:
    // hiding them would leave nothing to bring them back or to quit with.
    if (!show && !TrayIcon1) {
        MenuShowCalendar->setChecked(true);
        return;
    }
    Calendars->SetShown(show);
}

void TVeltraMainForm::MenuTextBackColorOpaqueClick()
{
    if (FIsStart)
        return;
    TVeltraSettings s = Settings.Current();
    s.Looks.TextBackColorOpaque = !s.Looks.TextBackColorOpaque;
    Settings.Apply(s, kLooksPart);
    Calendars->RepaintCalendars();
    try {
        TIniFile ini(Settings.ConfigIniFile());
        Write(ini, kCalendarTextBackColorOpaque, s.Looks.TextBackColorOpaque);
    } catch (const std::exception &e) {
        ReportWriteError(e);
    }
}

void TVeltraMainForm::NavigateTo(TDateTime first)
{
    if (!Calendars->CalForm[1])
        return;
    Timer1.stop();
    Calendars->CalForm[1]->Calendar->SetDate(first);
    Calendars->ChangeCalendarMonth();
    emit MonthsNavigated();
    Timer1.start();
}

void TVeltraMainForm::ShowMessage(const QString &text)
{
    ShowMessageBox(text, TMessageKind::Information, ActiveBoxOwner());
}

QRect TVeltraMainForm::WorkArea() const
{
    QScreen *s = QGuiApplication::primaryScreen();
    return s ? s->availableGeometry() : QRect(0, 0, 1024, 768);
}

void TVeltraMainForm::HandleWheel(int wd, const QPoint &globalPos)
{
    if (wd == 0 || ActiveCalFormNo < 1 || ActiveCalFormNo > Calendars->Count)
        return;
    if (!MouseWheelTime.Pass(Clock.TickCount()))
        return;
    const int n = ActiveCalFormNo;
    TplCalendarForm *f = Calendars->CalForm[n];
    if (!f)
        return;
    const QRect header(f->mapToGlobal(QPoint(0, 0)), f->Panel->size());
    const QRect grid(f->Calendar->mapToGlobal(QPoint(0, 0)), f->Calendar->size());
    if (header.contains(globalPos)) {
        QScreen *s = f->screen() ? f->screen() : QGuiApplication::primaryScreen();
        const QSize screen = s ? s->geometry().size() : QSize(1024, 768);
        const TSize size = WheelResize({f->width(), f->height()}, wd, Keys.IsKeyDown(TKey::X), Keys.IsKeyDown(TKey::Y),
                                       {screen.width(), screen.height()});
        f->resize(size.Width, size.Height);
        Calendars->Resized(n, Settings.Current().Looks.SameSize && Calendars->Count > 1);
    } else if (grid.contains(globalPos) && f->Calendar->DayAtPoint(f->Calendar->mapFromGlobal(globalPos)) == 0) {
        TBackForm *b = Calendars->ABackForm[n];
        if (!b)
            return;
        const int a = WheelFade(b->AlphaBlendValue(), wd);
        Calendars->Opacity.Set(n, a);
        Calendars->Opacity.IsCalFormTransparent[n] = a == 0;
        LayoutChanged();
    }
}

bool TVeltraMainForm::eventFilter(QObject *watched, QEvent *event)
{
    // Only widget deliveries: the same event also passes the native window
    // object first and, when ignored, each parent widget.
    if (!watched->isWidgetType() || FIsStart)
        return false;
    switch (event->type()) {
    case QEvent::Move:
    case QEvent::Resize:
    case QEvent::Show:
    case QEvent::Hide:
        for (int k = 1; k <= kMaxCalendars; ++k)
            if (watched == Calendars->CalForm[k])
                LayoutChanged();
        break;
    default:
        break;
    }
    if (IsEditorVisible())
        return false;
    if (event->type() == QEvent::Wheel) {
        auto *we = static_cast<QWheelEvent *>(event);
        HandleWheel(we->angleDelta().y(), we->globalPosition().toPoint());
    } else if (event->type() == QEvent::MouseButtonPress) {
        auto *me = static_cast<QMouseEvent *>(event);
        if (me->button() != Qt::RightButton)
            return false;
        const QPoint p = me->globalPosition().toPoint();
        for (int k = 1; k <= Calendars->Count; ++k) {
            TplCalendarForm *f = Calendars->CalForm[k];
            if (!f || !f->isVisible())
                continue;
            const QRect body(f->x(), f->y() + f->HeaderHeight(), f->width(), f->height() - f->HeaderHeight());
            if (body.contains(p)) {
                // Several widgets may see the one press; open the menu once.
                if (!PopupMenu1->isVisible())
                    ShowGridPopup(k, p);
                break;
            }
        }
    }
    return false;
}

} // namespace veltra
