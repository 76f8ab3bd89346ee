// The grid, the bevel label and the window shape painted into images.
#include "platform/bevel_label.h"
#include "calendar_window/month_grid.h"
#include "calendar_window/month_window.h"
#include "calendar_window/window_layout.h"
#include "rules/holidays.h"
#include "rules/almanac_lookup.h"

#include <QLineEdit>
#include <QPushButton>

#include <QImage>
#include <QPainter>
#include <QtTest>

#include <functional>
#include <map>
#include <vector>

namespace veltra {
namespace {

// Plain grid background; a pixel of exactly this value in a painted cell means nothing was drawn
// there.
const TColor kGrid = 10757677;
// The two text colours differ by 200 in both red and blue, so even the widest tolerance used
// below, 60, cannot count a pixel of one as the other.
const TColor kHoliday = MakeColor(200, 0, 0);
const TColor kWeekday = MakeColor(0, 0, 200);

// December 2026 with a national holiday on the 23rd, a square mark on the
// 9th, a schedule line on the 10th and a red day colour on the 11th.
class TFakeHost final : public ICalendarGridHost {
public:
    // Public so that a test can change it between two paints. WeekSettings() hands out a reference
    // to this very object, so the change needs no new SetHost call.
    TWeekSettings Week;
    bool Opaque = false;
    // Looked up by exact key, so entries must be stored under the plain EncodeDate value the grid
    // asks for.
    std::map<TDateTime, TDayCellData> Days;
    bool IsStart() const override { return false; }
    const TWeekSettings &WeekSettings() const override { return Week; }
    TColor HolidayTextColor(int) const override { return kHoliday; }
    TColor NoHolidayTextColor(int) const override { return kWeekday; }
    bool TextBackColorOpaque() const override { return Opaque; }
    // Fixed rather than read from the clock, so the highlighted cell is the 16th on whatever day
    // the tests run.
    TDateTime Today() const override { return EncodeDate(2026, 12, 16); }
    bool IsBlinkDay(TDateTime, bool &inverted) const override
    {
        inverted = false;
        return false;
    }
    TDayCellData DayCell(TDateTime date) const override
    {
        const auto it = Days.find(date);
        // A day without an entry gets a value-initialised record, so a test only has to fill in
        // the days it cares about.
        return it == Days.end() ? TDayCellData{} : it->second;
    }
    bool IsHoliday(TDateTime date, std::string &name) const override
    {
        // The name doubles as the answer: it is cleared for every other day, and the result is
        // simply whether it is non-empty.
        name = date == EncodeDate(2026, 12, 23) ? "祝日" : "";
        return !name.empty();
    }
    std::string GetSekki(TDateTime) const override { return {}; }
};

// The real holidays and solar terms, for months whose names are long.
class TAlmanacHost final : public ICalendarGridHost {
public:
    TWeekSettings Week;
    bool IsStart() const override { return false; }
    const TWeekSettings &WeekSettings() const override { return Week; }
    TColor HolidayTextColor(int) const override { return kHoliday; }
    TColor NoHolidayTextColor(int) const override { return kWeekday; }
    bool TextBackColorOpaque() const override { return false; }
    TDateTime Today() const override { return EncodeDate(2026, 12, 16); }
    bool IsBlinkDay(TDateTime, bool &inverted) const override
    {
        inverted = false;
        return false;
    }
    TDayCellData DayCell(TDateTime) const override { return {}; }
    // The qualifier is needed: inside the class a bare IsHoliday would find this member first and
    // call itself without end. GetSekki below needs it for the same reason.
    bool IsHoliday(TDateTime date, std::string &name) const override { return veltra::IsHoliday(date, name); }
    std::string GetSekki(TDateTime date) const override { return veltra::GetSekki(date); }
};

// A grid as a 500-pixel-wide month window lays it out, in the face the
// program substitutes for the designed one.
std::unique_ptr<TplCalendarFormCalendar> AlmanacGrid(ICalendarGridHost *host, int height, TDateTime lastDay)
{
    auto g = std::make_unique<TplCalendarFormCalendar>();
    // The grid gets a bare pointer, so the host must outlive it; the callers declare their host
    // before the grid.
    g->SetHost(host);
    g->CalNo = 1;
    g->SetColor(0xFFFFFF);
    QFont f(QStringLiteral("Noto Sans CJK JP"));
    f.setPointSize(20);
    f.setBold(true);
    g->SetGridFont(f);
    // Seven columns of 70 pixels; the height is shared by the weekday row and six week rows.
    g->resize(490, height);
    // Callers pass the last day of the month to be shown, as the fixture's init() does with the
    // 31st.
    g->SetDate(lastDay);
    return g;
}

QColor Q(TColor c)
{
    return ColorToQColor(c);
}

// Counts the pixels whose red, green and blue each lie within the tolerance of the wanted colour;
// alpha is not looked at. With the default 24, kHoliday matches red 176 to 224 with green and blue
// up to 24, so strongly blended glyph edges drop out. Tolerance 0 asks for the exact colour, which
// suits flat fills and outlines.
int CountNear(const QImage &img, const QRect &r, const QColor &c, int tolerance = 24)
{
    int n = 0;
    // QRect's bottom() and right() are the last row and column inside the rectangle, hence the
    // inclusive comparisons.
    for (int y = r.top(); y <= r.bottom(); ++y)
        for (int x = r.left(); x <= r.right(); ++x) {
            const QColor p = img.pixelColor(x, y);
            if (std::abs(p.red() - c.red()) <= tolerance && std::abs(p.green() - c.green()) <= tolerance &&
                std::abs(p.blue() - c.blue()) <= tolerance)
                ++n;
        }
    return n;
}

// Each test works on the Host and Grid that init() has just rebuilt, changes one or the other,
// paints into an image and judges the pixels. Qt Test runs init() before every private slot that
// is a test, so changes made by one test do not reach the next.
class CalendarWidgetsTest : public QObject {
    Q_OBJECT
private:
    // Declared before Grid, which points to it, so that the grid is destroyed first.
    TFakeHost Host;
    std::unique_ptr<TplCalendarFormCalendar> Grid;

    QImage Paint()
    {
        // The image starts with undefined contents and is not filled, so the grid itself has to
        // cover every pixel for the counts to mean anything.
        QImage img(Grid->size(), QImage::Format_RGB32);
        QPainter p(&img);
        Grid->PaintAllCells(p);
        return img;
    }
    // The pixel rectangle of a day in the current month. The row from the model already includes
    // the weekday row as row 0. December 2026 starts on a Tuesday, so with Sunday first the 16th
    // is in column 3, row 3, which at 70 by 60 pixels puts its corner at 210, 180.
    QRect Cell(int day) const
    {
        int c = 0, r = 0;
        Grid->Model().CellOfDay(day, c, r);
        return {c * Grid->ColWidth(), r * Grid->RowHeight(), Grid->ColWidth(), Grid->RowHeight()};
    }

private slots:
    void init()
    {
        // Assigned in place: the object keeps its address while its days, week settings and opaque
        // flag go back to their defaults.
        Host = TFakeHost{};
        Host.Days[EncodeDate(2026, 12, 9)].Mark = 2;
        Host.Days[EncodeDate(2026, 12, 10)].Text = "予定あり";
        Host.Days[EncodeDate(2026, 12, 11)].DatedBack = MakeColor(255, 0, 0);
        Grid = std::make_unique<TplCalendarFormCalendar>();
        Grid->SetHost(&Host);
        Grid->CalNo = 1;
        Grid->SetColor(kGrid);
        QFont f;
        f.setPointSize(14);
        f.setBold(true);
        Grid->SetGridFont(f);
        // Seven columns of 70 pixels and seven rows of 60: the weekday names and up to six weeks.
        Grid->resize(7 * 70, 7 * 60);
        Grid->SetDate(EncodeDate(2026, 12, 31));
    }

    void cellsTakeTheirDayColours()
    {
        const QImage img = Paint();
        const QRect today = Cell(16);
        // The highlight, moved in luminance until the weekday number reads on it.
        const TColor highlight = DayFillColor(kGrid, {-1, -1, true, false, false, kWeekday});
        // Guards the expectation itself: the highlight must be readable against the weekday colour
        // before the painted cell is compared with it.
        QVERIFY(ContrastRatio(highlight, kWeekday) >= kBodyTextContrast);
        // An exact match over more than half of the cell, 2100 of 4200 pixels, leaves room for the
        // number and its soft edges but not for a cell filled with another colour.
        QVERIFY(CountNear(img, today, Q(highlight), 0) > today.width() * today.height() / 2);
        const QRect red = Cell(11);
        // One pixel in from the corner, where the day's fill shows and no text reaches.
        QCOMPARE(img.pixelColor(red.topLeft() + QPoint(1, 1)), QColor(255, 0, 0));
        // Empty cells after the 31st stay in the grid colour.
        QCOMPARE(img.pixelColor(QPoint(Grid->width() - 2, Grid->height() - 2)), Q(kGrid));
    }

    // Blue text gets a white outline where it lies on the grid's background;
    // today's own fill is left as it is.
    void outlineRingsTextOnTheBackgroundOnly()
    {
        const QColor white(Qt::white);
        // The 14th is an ordinary Monday without data of its own, and the last rectangle is the
        // header cell of the Sunday column.
        const QRect monday = Cell(14), today = Cell(16), sunday(0, 0, Grid->ColWidth(), Grid->RowHeight());
        // The baseline: no pure white without the outline, so any white counted later must come
        // from it.
        QCOMPARE(CountNear(Paint(), monday, white, 0), 0);
        Grid->SetTextOutline(true);
        const QImage img = Paint();
        QVERIFY(CountNear(img, monday, white, 0) > 20);
        QVERIFY(CountNear(img, monday, Q(kWeekday), 0) > 10);
        QVERIFY(CountNear(img, sunday, white, 0) > 20); // the weekday name in red
        QCOMPARE(CountNear(img, today, white, 0), 0);
        Grid->SetTextOutline(false);
    }

    void holidaysAndWeekdaysInTheirColours()
    {
        const QImage img = Paint();
        // The 13th is a Sunday and the 23rd a Wednesday, so the 23rd can only turn red through the
        // holiday lookup, not through its weekday.
        const QRect sunday = Cell(13), monday = Cell(14), national = Cell(23);
        QVERIFY(CountNear(img, sunday, Q(kHoliday)) > 10);
        QCOMPARE(CountNear(img, sunday, Q(kWeekday)), 0);
        QVERIFY(CountNear(img, monday, Q(kWeekday)) > 10);
        QCOMPARE(CountNear(img, monday, Q(kHoliday)), 0);
        // The holiday's number in the holiday colour, its name under it in
        // the opposite colour.
        const QRect top(national.x(), national.y(), national.width(), national.height() / 2);
        QVERIFY(CountNear(img, top, Q(kHoliday)) > 10);
        // The name is smaller than the number and has fewer fully coloured pixels, hence the lower
        // threshold.
        QVERIFY(CountNear(img, national, Q(kWeekday)) > 5);
        // Header row: Sunday and Saturday are holidays every week.
        const QRect sun(0, 0, Grid->ColWidth(), Grid->RowHeight());
        const QRect mon(Grid->ColWidth(), 0, Grid->ColWidth(), Grid->RowHeight());
        QVERIFY(CountNear(img, sun, Q(kHoliday)) > 10);
        QVERIFY(CountNear(img, mon, Q(kWeekday)) > 10);
    }

    void markAndScheduleText()
    {
        const QImage marked = Paint();
        // Only the host's data changes and the grid is not told; the next paint has to notice by
        // itself.
        Host.Days[EncodeDate(2026, 12, 9)].Mark = 0;
        const QImage plain = Paint();
        const QRect nine = Cell(9);
        // The number is the same in both images and cancels out, so the surplus of more than 20
        // pixels is the mark.
        QVERIFY(CountNear(marked, nine, Q(kWeekday)) > CountNear(plain, nine, Q(kWeekday)) + 20);

        // A weekday's schedule text is drawn in the holiday colour, on a box
        // of the complementary colour only with the opaque option.
        const QRect ten = Cell(10);
        // The 10th is a Thursday with a blue number, so red pixels in its cell can only be the
        // schedule text.
        QVERIFY(CountNear(plain, ten, Q(kHoliday)) > 5);
        const QColor box = Q(InvertColor(kHoliday));
        QCOMPARE(CountNear(plain, ten, box, 0), 0);
        Host.Opaque = true;
        QVERIFY(CountNear(Paint(), ten, box, 0) > 20);
    }

    void startOfWeekShiftsTheColumns()
    {
        Host.Week.StartOfWeek = 1;
        // Painted after the change and before the cell texts are read, so the columns below are
        // those of the new week start.
        Paint();
        QCOMPARE(Grid->CellText(0, 0), QStringLiteral("Mon"));
        QCOMPARE(Grid->CellText(0, 1), QString()); // 2026-12-01 is a Tuesday
        QCOMPARE(Grid->CellText(1, 1), QStringLiteral("1"));
        // No paint follows this change: CellText has to give the new weekday name directly. With
        // Monday first, Sunday sits in column 6.
        Host.Week.WeekDayMode = 0;
        QCOMPARE(Grid->CellText(6, 0), QStringLiteral("日"));
    }

    void bevelLabelLayers()
    {
        // The first ampersand goes, as in a caption with a shortcut key, while the second stays in
        // the text.
        QCOMPARE(BevelText(QStringLiteral("A&B&C")), QStringLiteral("AB&C"));
        using L = std::vector<TBevelLayer>;
        // Both lists run from the upper-left offset to the lower-right one. A width of 2 gives two
        // flagged layers on the side the type names, at distances 1 and 2, and one unflagged layer
        // at distance 1 on the opposite side.
        QVERIFY((BevelLayers(btRightBottom, 2) == L{{-1, -1, false}, {1, 1, true}, {2, 2, true}}));
        QVERIFY((BevelLayers(btLeftTop, 2) == L{{-2, -2, true}, {-1, -1, true}, {1, 1, false}}));
        QVERIFY(BevelLayers(btNone, 2).empty());

        TBevelLabel label;
        // A width of 0 is raised to 1.
        label.SetBevelWidth(0);
        QCOMPARE(label.BevelWidth(), 1);
        label.SetBevelWidth(2);
        label.SetCaption(QStringLiteral("Veltra"));
        auto render = [&label] {
            // Nothing here resizes the label, so the image relies on the label having fitted
            // itself to its caption.
            QImage img(label.size(), QImage::Format_RGB32);
            img.fill(Qt::white);
            // DrawChildren alone leaves out DrawWindowBackground, so the white fill stays behind
            // the text.
            label.render(&img, QPoint(), QRegion(), QWidget::DrawChildren);
            return img;
        };
        // No colour is set on the label, so these are its defaults. Tolerance 4 keeps them apart,
        // as their green and blue differ by 64.
        const QColor shadow(0, 64, 64), teal(0, 128, 128);
        const QImage enabled = render();
        QVERIFY(CountNear(enabled, enabled.rect(), shadow, 4) > 10);
        QVERIFY(CountNear(enabled, enabled.rect(), teal, 4) > 10);
        label.setEnabled(false);
        const QImage disabled = render();
        QCOMPARE(CountNear(disabled, disabled.rect(), shadow, 4), 0);
        QCOMPARE(CountNear(disabled, disabled.rect(), teal, 4), 0);
    }

    // The clock's captions are placed without shaping; they must land where
    // shaped text does, and other captions still go through shaping.
    void bevelLabelClockTextLooksLikeDrawnText()
    {
        TBevelLabel label;
        label.SetBevelType(btNone);
        label.SetFontColor(Qt::black);
        for (const QString &caption :
             {QStringLiteral("12:34:56 "), QStringLiteral("9:07:00 "), QStringLiteral("2026年12月")}) {
            label.SetCaption(caption);
            const QFontMetrics fm(label.font());
            // The bevel width is added to the text's advance even though btNone draws no bevel.
            QCOMPARE(label.width(), fm.horizontalAdvance(caption) + label.BevelWidth());
            QImage shown(label.size(), QImage::Format_RGB32);
            shown.fill(Qt::white);
            label.render(&shown, QPoint(), QRegion(), QWidget::DrawChildren);
            QImage drawn(label.size(), QImage::Format_RGB32);
            drawn.fill(Qt::white);
            QPainter p(&drawn);
            p.setFont(label.font());
            p.setPen(Qt::black);
            // This form of drawText takes the baseline as y, so the ascent puts the top of the
            // font's line at the image's top edge.
            p.drawText(0, fm.ascent(), caption);
            p.end();
            QCOMPARE(shown, drawn);
        }
    }

    // The names of a crowded day, each whole and within the cell, at the
    // default size and in a low window.
    void namesFitWhole()
    {
        TAlmanacHost host;
        struct Case {
            int year, month, day;
            QString names; // holiday name and solar term, blanks left out
        } cases[] = {
            {2026, 5, 5, QStringLiteral("こどもの日立夏")},
            {2027, 2, 11, QStringLiteral("建国記念の日")},
            {2027, 3, 21, QStringLiteral("春分の日春分")},
            {2027, 2, 4, QStringLiteral("立春")},
        };
        // Seven rows share the height, so a cell is 65, 42 or 35 pixels high.
        for (const int height : {455, 294, 245}) {
            for (const auto &c : cases) {
                auto grid = AlmanacGrid(&host, height, LastDayOfMonth(EncodeDate(c.year, c.month, 1)));
                const auto lines = grid->NameLines(c.day);
                QString joined;
                for (const auto &l : lines) {
                    const QString text = QString::fromStdU16String(l.Text);
                    // Blanks are dropped because names may be joined by one or split at a line
                    // end. The joined text then depends only on the characters shown, so a cut
                    // name or an ellipsis fails the comparison below.
                    joined += QString(text).remove(QLatin1Char(' '));
                    // Must be the same face and weight as in AlmanacGrid, or the widths measured
                    // here would not be those the grid fitted the text to.
                    QFont f(QStringLiteral("Noto Sans CJK JP"));
                    f.setBold(true);
                    f.setPointSize(l.Size);
                    // One pixel free on either side: 68 of the 70 in a column.
                    QVERIFY2(QFontMetrics(f).horizontalAdvance(text) <= grid->ColWidth() - 2, qPrintable(text));
                    QVERIFY(l.Size >= kNameFloorSize);
                }
                QCOMPARE(joined, c.names);
            }
        }
    }

    // In a low cell the names go under the number's ink, never over it.
    void namesNeverCoverTheDayNumber()
    {
        TAlmanacHost host;
        for (const int height : {455, 294, 245}) {
            auto grid = AlmanacGrid(&host, height, EncodeDate(2027, 2, 28));
            QImage img(grid->size(), QImage::Format_RGB32);
            QPainter p(&img);
            grid->PaintAllCells(p);
            p.end();
            int c = 0, r = 0;
            grid->Model().CellOfDay(11, c, r); // a holiday: red number, blue name
            const QRect cell(c * grid->ColWidth(), r * grid->RowHeight(), grid->ColWidth(), grid->RowHeight());
            // Both start values are beyond any real row. Without a name pixel nameTop stays at
            // INT_MAX and the final comparison would pass, which is why namePixels is checked
            // first.
            int numberBottom = -1, nameTop = INT_MAX, namePixels = 0;
            for (int y = cell.top(); y <= cell.bottom(); ++y)
                for (int x = cell.left(); x <= cell.right(); ++x) {
                    // A one-pixel rectangle turns CountNear into a yes or no test; the wider
                    // tolerance of 60 also takes in part of the softened glyph edges.
                    if (CountNear(img, QRect(x, y, 1, 1), Q(kHoliday), 60))
                        numberBottom = std::max(numberBottom, y);
                    if (CountNear(img, QRect(x, y, 1, 1), Q(kWeekday), 60)) {
                        nameTop = std::min(nameTop, y);
                        ++namePixels;
                    }
                }
            QVERIFY2(namePixels > 20, qPrintable(QString::number(height)));
            QVERIFY2(nameTop > numberBottom, qPrintable(QStringLiteral("%1: name from row %2, number down to %3")
                                                            .arg(height)
                                                            .arg(nameTop)
                                                            .arg(numberBottom)));
        }
    }

    // With an alpha channel the grid colour stays clear and the edges of the
    // text are the text's colour at part opacity, never mixed with the grid
    // colour (which would show as a fringe over the back window).
    void clearBackgroundLeavesNoFringe()
    {
        Grid->SetColor(0xFFFFFF);
        Grid->SetClearBackground(true);
        QImage img(Grid->size(), QImage::Format_ARGB32_Premultiplied);
        // A new QImage has undefined contents, so it has to be cleared before the alpha values can
        // be judged.
        img.fill(Qt::transparent);
        QPainter p(&img);
        Grid->PaintAllCells(p);
        p.end();
        // The last of the 42 day cells. December 2026 uses 33 of them, two leading blanks and 31
        // days, so this one is empty.
        const QRect empty(Grid->width() - Grid->ColWidth(), Grid->height() - Grid->RowHeight(), Grid->ColWidth(),
                          Grid->RowHeight());
        QCOMPARE(img.pixelColor(empty.center()).alpha(), 0);
        QCOMPARE(img.pixelColor(Cell(16).center()).alpha(), 255); // today
        int edges = 0;
        // The 9th, 10th and 11th are skipped because they carry a mark, a schedule line and a fill
        // of their own.
        for (int day : {1, 2, 3, 4, 5, 6, 7, 8, 12, 13, 14}) {
            const QRect cell = Cell(day);
            for (int y = cell.top(); y <= cell.bottom(); ++y)
                for (int x = cell.left(); x <= cell.right(); ++x) {
                    const QColor c = img.pixelColor(x, y); // unpremultiplied
                    // Fully opaque pixels are no edges. In faint ones the rounding of
                    // premultiplied 8-bit values grows by 255 over alpha when undone, about 2.7
                    // times at 96 and far more below, so their colour says little.
                    if (c.alpha() < 96 || c.alpha() == 255)
                        continue;
                    ++edges;
                    // A red edge mixed half and half with white would be about 227, 127, 127, far
                    // outside the tolerance of 40, whereas the pure text colour at part opacity
                    // passes.
                    const bool textColour = CountNear(img, QRect(x, y, 1, 1), Q(kHoliday), 40) ||
                                            CountNear(img, QRect(x, y, 1, 1), Q(kWeekday), 40);
                    QVERIFY2(textColour, qPrintable(QStringLiteral("%1 at %2,%3").arg(c.name()).arg(x).arg(y)));
                }
        }
        // Makes sure the loop has judged some edges at all, since it would also pass on text
        // without any.
        QVERIFY(edges > 20);
    }

    // A grid keeps its cells as painted; after any change it must paint what
    // a grid that never painted before paints, pixel for pixel, also when
    // only part of it is repainted.
    void keptCellsFollowEveryChange()
    {
        using TChange = std::function<void(TFakeHost &, TplCalendarFormCalendar &)>;
        // The changes add up: each step is made on top of all earlier ones, so the order is part
        // of the test. The first entry changes nothing and checks the starting state.
        const std::vector<std::pair<const char *, TChange>> changes = {
            {"nothing", [](TFakeHost &, TplCalendarFormCalendar &) {}},
            {"schedule text",
             [](TFakeHost &h, TplCalendarFormCalendar &) { h.Days[EncodeDate(2026, 12, 10)].Text = "別の予定"; }},
            {"mark", [](TFakeHost &h, TplCalendarFormCalendar &) { h.Days[EncodeDate(2026, 12, 9)].Mark = 3; }},
            {"day colour",
             [](TFakeHost &h, TplCalendarFormCalendar &) { h.Days[EncodeDate(2026, 12, 11)].DatedBack = -1; }},
            {"opaque names", [](TFakeHost &h, TplCalendarFormCalendar &) { h.Opaque = true; }},
            {"start of week", [](TFakeHost &h, TplCalendarFormCalendar &) { h.Week.StartOfWeek = 1; }},
            {"weekday names", [](TFakeHost &h, TplCalendarFormCalendar &) { h.Week.WeekDayMode = 0; }},
            {"grid colour", [](TFakeHost &, TplCalendarFormCalendar &g) { g.SetColor(0xE0FFE0); }},
            {"text outline", [](TFakeHost &, TplCalendarFormCalendar &g) { g.SetTextOutline(true); }},
            {"font",
             [](TFakeHost &, TplCalendarFormCalendar &g) {
                 QFont f = g.GridFont();
                 f.setPointSize(11);
                 g.SetGridFont(f);
             }},
            {"size", [](TFakeHost &, TplCalendarFormCalendar &g) { g.resize(7 * 64, 7 * 52); }},
            {"month", [](TFakeHost &, TplCalendarFormCalendar &g) { g.SetDate(EncodeDate(2027, 1, 31)); }},
            {"clear background", [](TFakeHost &, TplCalendarFormCalendar &g) { g.SetClearBackground(true); }},
        };
        // A null rectangle stands for the whole grid. Both grids paint onto the same starting
        // fill, so a pixel neither of them touches still compares equal.
        const auto paint = [](TplCalendarFormCalendar &g, const QRect &dirty = QRect()) {
            QImage img(g.size(), g.ClearBackground() ? QImage::Format_ARGB32_Premultiplied : QImage::Format_RGB32);
            img.fill(Qt::transparent);
            QPainter p(&img);
            g.PaintAllCells(p, dirty);
            return img;
        };
        // Pointers into the table above, which is const and does not move, so they stay valid
        // through the loop.
        std::vector<const TChange *> applied;
        for (const auto &[name, change] : changes) {
            change(Host, *Grid);
            applied.push_back(&change);
            TFakeHost freshHost;
            freshHost.Days = Host.Days; // the host's data as it is now, the grid's own state rebuilt
            freshHost.Opaque = Host.Opaque;
            freshHost.Week = Host.Week;
            TplCalendarFormCalendar fresh;
            fresh.SetHost(&freshHost);
            fresh.CalNo = 1;
            fresh.SetColor(kGrid);
            QFont f;
            f.setPointSize(14);
            f.setBold(true);
            fresh.SetGridFont(f);
            fresh.resize(7 * 70, 7 * 60);
            fresh.SetDate(EncodeDate(2026, 12, 31));
            // The earlier changes are replayed for their effect on the grid only. Their host half
            // lands in this throwaway object, because freshHost already holds the current data.
            TFakeHost ignored;
            for (const TChange *c : applied)
                (*c)(ignored, fresh);
            // The first paint of this grid, after every change has been replayed, so no earlier
            // cell can have been reused.
            const QImage expected = paint(fresh);
            QVERIFY2(paint(*Grid) == expected, name);
            // A part repainted from kept cells, under a painter that only shifts.
            const QRect part(Grid->ColWidth() / 2, Grid->RowHeight() * 2, Grid->ColWidth() * 3, Grid->RowHeight() * 2);
            // Only the part is compared, as the rest of that image was not painted. It starts half
            // a column in, at first from x 35 to 245, so it cuts through the cells at both ends.
            QVERIFY2(paint(*Grid, part).copy(part) == expected.copy(part), name);
        }
    }

    // The month buttons, the jump boxes and "GO" grow with the header and
    // stay inside it, apart from one another; empty boxes show the month.
    void headerControlsFollowTheHeader()
    {
        TplCalendarForm form(1, nullptr);
        form.Calendar->SetDate(EncodeDate(2026, 12, 31));
        form.SetNavigationVisible(true);
        int lastButton = 0;
        // In rising order, because the button height is compared with that of the size before.
        for (const int size : {250, 500, 900}) {
            form.resize(size, size);
            // Called by hand: the form is not shown, and Qt holds back the resize event of a
            // hidden widget.
            form.LayoutForSize(true);
            const QRect header = form.Panel->rect();
            const auto inHeader = [&](QWidget *w) {
                // Mapped to the header first, because a widget's own position is relative to its
                // direct parent.
                return header.contains(QRect(w->mapTo(form.Panel, QPoint(0, 0)), w->size()));
            };
            QWidget *const controls[] = {form.BtnBeforeMonth, form.BtnAfterMonth, form.LEYear, form.LEMonth,
                                         form.BtnGo};
            for (QWidget *w : controls)
                QVERIFY2(inHeader(w),
                         qPrintable(QStringLiteral("%1 at size %2").arg(w->metaObject()->className()).arg(size)));
            QVERIFY(!form.PanelYearMonth->geometry().intersects(form.PanelGo->geometry()));
            QVERIFY(!form.PanelBeforeAfter->geometry().intersects(form.PanelYearMonth->geometry()));
            const QFontMetrics goFont(form.BtnGo->font());
            QVERIFY(form.BtnGo->width() >= goFont.horizontalAdvance(QStringLiteral("GO")) + 4);
            QVERIFY(form.BtnGo->height() >= goFont.ascent());
            const QFontMetrics fieldFont(form.LEYear->font());
            // Four digits must fit, whatever year is shown.
            QVERIFY(form.LEYear->width() >= fieldFont.horizontalAdvance(QStringLiteral("0000")));
            QVERIFY(form.BtnBeforeMonth->height() > lastButton);
            lastButton = form.BtnBeforeMonth->height();
        }
        QCOMPARE(form.LEYear->placeholderText(), QStringLiteral("2026"));
        QCOMPARE(form.LEMonth->placeholderText(), QStringLiteral("12"));
        // No layout call follows, so the date change alone has to renew the grey month.
        form.Calendar->SetDate(EncodeDate(2027, 3, 31));
        QCOMPARE(form.LEMonth->placeholderText(), QStringLiteral("3"));
        QCOMPARE(form.BtnBeforeMonth->toolTip(), QStringLiteral("前月へ"));
        QCOMPARE(form.BtnAfterMonth->toolTip(), QStringLiteral("翌月へ"));
        // Qt shows tooltips only in the active window unless this attribute is set.
        QVERIFY(form.testAttribute(Qt::WA_AlwaysShowToolTips));
    }

    // The grey year and month an empty box shows stay whole, whatever the
    // header's face and size.
    void yearAndMonthBoxesHoldTheirDigits()
    {
        TplCalendarForm form(1, nullptr);
        form.Calendar->SetDate(EncodeDate(2026, 12, 31));
        form.SetNavigationVisible(true);
        for (const char *face : {"DejaVu Serif", "DejaVu Sans"})
            for (const int size : {250, 500, 900}) {
                QFont header(QString::fromLatin1(face), 16);
                header.setBold(true);
                // Set before the layout, so that the boxes are sized for this face.
                form.SetPanelFont(header, Qt::black);
                form.resize(size, size);
                form.LayoutForSize(true);
                for (QLineEdit *e : {form.LEYear, form.LEMonth}) {
                    const QMargins m = e->textMargins();
                    // What is left for the text: the width less the text margins and 2 pixels on
                    // each side for the gap a line edit keeps itself. A box 60 wide without text
                    // margins leaves 56.
                    const int room = e->width() - m.left() - m.right() - 2 * 2;
                    QVERIFY2(room >= QFontMetrics(e->font()).horizontalAdvance(e->placeholderText()),
                             qPrintable(QStringLiteral("%1 %2: %3 in %4 px")
                                            .arg(face)
                                            .arg(size)
                                            .arg(e->placeholderText())
                                            .arg(room)));
                }
            }
    }

    void windowShapeCutsOutTheBackgroundColour()
    {
        TplCalendarForm form(2, nullptr);
        // The same colour is what the shape leaves out, so blank grid cells and margins become
        // holes in the window.
        form.SetColor(kGrid);
        form.resize(350, 350);
        form.Calendar->SetDate(EncodeDate(2026, 12, 31));
        form.LayoutForSize(true);
        // Comes after the layout, since the shape depends on where the header and the cells lie.
        form.UpdateShape();
        const QRegion shape = form.ShapeRegion();
        QVERIFY(shape.contains(QPoint(5, 5)));                  // header
        QVERIFY(!shape.contains(QPoint(1, form.height() - 2))); // margin under the grid
        auto *g = form.Calendar;
        // Three pixels into the last cell, column 6 of row 6. December 2026 ends in row 5, so only
        // the background is there.
        const QPoint emptyCell = g->pos() + QPoint(6 * g->ColWidth() + 3, 6 * g->RowHeight() + 3);
        QVERIFY(!shape.contains(emptyCell));
        // Day numbers are drawn: some of the grid stays in the window.
        QVERIFY(!shape.intersected(QRect(g->pos(), g->size())).isEmpty());
    }

    void shapeRegionFromImage()
    {
        // Three pixels differ from the fill: two neighbours in the first row and one at the end of
        // the second. They must come back as a 2 by 1 and a 1 by 1 rectangle, black and white
        // alike.
        QImage img(4, 2, QImage::Format_RGB32);
        img.fill(QColor(1, 2, 3));
        img.setPixelColor(1, 0, Qt::black);
        img.setPixelColor(2, 0, Qt::black);
        img.setPixelColor(3, 1, Qt::white);
        const QRegion r = RegionUnlikeColor(img, QColor(1, 2, 3).rgb());
        QCOMPARE(r, QRegion(1, 0, 2, 1) + QRegion(3, 1, 1, 1));
    }
};

} // namespace
} // namespace veltra

// Supplies main() with a QApplication, which the widgets need. The moc include after it is
// required because the Q_OBJECT class is defined in a source file.
QTEST_MAIN(veltra::CalendarWidgetsTest)
#include "calendar_widgets_test.moc"
