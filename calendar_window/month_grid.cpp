/*
 * Paints one month as a grid of cells and turns mouse events into signals that carry the position.
 * A paint fills the background, then gathers for each cell in the dirty area what the model and
 * the host say about it into one look. If that equals the look the cell was last drawn with, its
 * kept pixels are copied; otherwise the cell is drawn anew into the kept image. Names under a day
 * number are fitted by FitCellText. Fonts, laid-out texts and fitted lines are cached, and
 * SetGridFont has to empty these caches together.
 */
#include "calendar_window/month_grid.h"

#include "platform/text_outline.h"
#include "rules/notation.h"

#include <QMouseEvent>
#include <QPainter>
#include <QRegion>
#include <QtMath>

namespace veltra {

TplCalendarFormCalendar::TplCalendarFormCalendar(QWidget *parent) : QWidget(parent)
{
    // Without tracking Qt reports moves only while a button is held, and HoverMoved would stay
    // silent for a plain hover.
    setMouseTracking(true);
    setFocusPolicy(Qt::ClickFocus);
    // Kept cells serve repaints that come in bursts (exposures, drags,
    // blinking); between bursts the window's own buffer holds the pixels,
    // and a second copy would only add to the idle memory.
    FDropKept.setSingleShot(true);
    FDropKept.setInterval(5000);
    connect(&FDropKept, &QTimer::timeout, this, &TplCalendarFormCalendar::DropKeptCells);
    FFont.setBold(true);
    FModel.SetDate(EncodeDate(2000, 1, 31));
}

void TplCalendarFormCalendar::SetDate(TDateTime date)
{
    FModel.SetDate(date);
    update();
    emit DateChanged();
}

void TplCalendarFormCalendar::SetStartOfWeek(int startOfWeek)
{
    if (FModel.SetStartOfWeek(startOfWeek))
        update();
}

// The kept cells need no clearing here: LookOfCell puts the colour into the look, so the next
// paint finds a difference and draws them anew. The clear background and the outline work the same
// way.
void TplCalendarFormCalendar::SetColor(TColor color)
{
    if (color == FColor)
        return;
    FColor = color;
    update();
}

void TplCalendarFormCalendar::SetClearBackground(bool clear)
{
    if (clear == FClearBackground)
        return;
    FClearBackground = clear;
    update();
}

void TplCalendarFormCalendar::SetTextOutline(bool outline)
{
    if (outline == FTextOutline)
        return;
    FTextOutline = outline;
    update();
}

// What was measured or laid out in the old font goes at once. The look of a cell holds no font,
// just the generation number, so raising it is what makes the kept cells count as outdated.
void TplCalendarFormCalendar::SetGridFont(const QFont &font)
{
    FFont = font;
    FFontCache.reset();
    FSmallFonts.clear();
    FLaid.clear();
    FFitted.clear();
    ++FFontGeneration;
    update();
}

// Key 0 stands for the grid font and other keys are point sizes, which start at 1. The returned
// reference points into the cache, and a later call may insert or clear, so use it before calling
// Laid again.
const QStaticText &TplCalendarFormCalendar::Laid(int font, const QString &text)
{
    auto &cache = FLaid[font];
    auto it = cache.find(text);
    if (it != cache.end())
        return *it;
    // Bounded: a store full of distinct lines must not grow this for ever.
    if (cache.size() > 4096)
        cache.clear();
    QStaticText st(text);
    // By default QStaticText guesses the format, and a schedule line that looks like markup would
    // be drawn as rich text.
    st.setTextFormat(Qt::PlainText);
    st.setPerformanceHint(QStaticText::AggressiveCaching);
    st.prepare(QTransform(), font == 0 ? FFont : SmallFont(font).Font);
    return *cache.insert(text, st);
}

void TplCalendarFormCalendar::DrawLaid(QPainter &painter, int font, const QString &text, int x, int y, bool outlined)
{
    const QStaticText &laid = Laid(font, text);
    // The outline goes down first so the text lies on top of it. Its colour follows from the
    // painter's pen, which the caller has to set beforehand.
    if (outlined)
        DrawTextOutline(painter, painter.pen().color(),
                        [&](int dx, int dy) { painter.drawStaticText(x + dx, y + dy, laid); });
    painter.drawStaticText(x, y, laid);
}

const TplCalendarFormCalendar::TFontCache &TplCalendarFormCalendar::Fonts()
{
    if (!FFontCache) {
        // pointSize() is -1 for a font sized in pixels; 9 then stands in.
        const int size = FFont.pointSize() > 0 ? FFont.pointSize() : 9;
        const QFontMetrics fm(FFont);
        // The bounding box is measured from the baseline, so its top is negative: an ascent of 30
        // and a top of -22 leave 8 blank pixels above the digits. PlaceNumber may use them up.
        const int inkTop = fm.ascent() + fm.tightBoundingRect(QStringLiteral("0123456789")).top();
        FFontCache.reset(new TFontCache{fm, size, std::max(0, inkTop)});
    }
    return *FFontCache;
}

// A grid font of 20 points gives names of 9. At least 1, because FitCellText returns nothing for a
// base size of zero.
int TplCalendarFormCalendar::NameSize(int gridFontSize)
{
    return std::max(1, RoundHalfEven(gridFontSize * 0.45));
}

const TplCalendarFormCalendar::TSmallFont &TplCalendarFormCalendar::SmallFont(int size)
{
    auto it = FSmallFonts.find(size);
    if (it != FSmallFonts.end())
        return it->second;
    QFont f = FFont;
    f.setPointSize(std::max(1, size));
    const QFontMetrics fm(f);
    // Japanese faces carry a tall line box above and below the em square;
    // lines of names under a day number sit closer, as in print.
    const int em = std::max(1, QFontInfo(f).pixelSize());
    // With an em of 12 pixels and a line box of 18 the pitch is 14, the rounded-up 13.8.
    const int pitch = std::min(fm.height(), qCeil(em * 1.15));
    return FSmallFonts.emplace(size, TSmallFont{f, fm, std::max(pitch, 1)}).first->second;
}

// Outside the widget both results are -1. Inside it they are not held to the grid: if the cells
// leave a strip at the edge, a point there gives an index past the last cell, as x = 99 does with
// cells 14 wide, which is column 7. The lower limit of 1 keeps a tiny widget from dividing by
// zero.
void TplCalendarFormCalendar::MouseCoord(int x, int y, int &column, int &row) const
{
    const int cw = std::max(ColWidth(), 1), rh = std::max(RowHeight(), 1);
    if (x < 0 || y < 0 || x >= width() || y >= height()) {
        column = -1;
        row = -1;
        return;
    }
    column = x / cw;
    row = y / rh;
}

int TplCalendarFormCalendar::DayAtPoint(const QPoint &p) const
{
    int c, r;
    MouseCoord(p.x(), p.y(), c, r);
    return FModel.DayAt(c, r);
}

QString TplCalendarFormCalendar::CellText(int column, int row) const
{
    if (row == 0 && column >= 0 && column < kGridColumns) {
        const int mode = FHost ? FHost->WeekSettings().WeekDayMode : WeekDayModeEnglish;
        return QString::fromStdString(WeekdayName(FModel.WeekdayOfColumn(column), mode));
    }
    const int d = FModel.DayAt(column, row);
    return d > 0 ? QString::number(d) : QString();
}

void TplCalendarFormCalendar::paintEvent(QPaintEvent *event)
{
    QPainter p(this);
    PaintAllCells(p, event->rect());
    // Ended before the signal, so a slot that runs at once finds no painter still open on this
    // widget.
    p.end();
    emit Painted();
}

void TplCalendarFormCalendar::PaintAllCells(QPainter &p, const QRect &dirty)
{
    // Read again at each paint, so a changed week start shows without a call to SetStartOfWeek. It
    // goes straight to the model, as a repaint is already under way.
    if (FHost)
        FModel.SetStartOfWeek(FHost->WeekSettings().StartOfWeek);
    const int cw = ColWidth(), rh = RowHeight();
    const QRect area = dirty.isNull() ? rect() : dirty & rect();
    // Kept cells bring their own background: filling under them first
    // would write every pixel twice.
    const bool keeps = KeepsCells(p);
    QRegion background(area);
    if (keeps)
        background -= QRect(0, 0, kGridColumns * cw, kGridRows * rh);
    // Drawn over the old pixels, a transparent fill would change nothing; it has to replace them.
    if (FClearBackground)
        p.setCompositionMode(QPainter::CompositionMode_Source);
    for (const QRect &r : background)
        p.fillRect(r, FClearBackground ? QColor(Qt::transparent) : ColorToQColor(FColor));
    p.setCompositionMode(QPainter::CompositionMode_SourceOver);
    // Cells in the grid colour need no second fill; at scale 2 the fills
    // were a good part of a paint.
    FBackgroundPainted = !keeps;
    if (keeps)
        FDropKept.start();
    for (int row = 0; row < kGridRows; ++row)
        for (int col = 0; col < kGridColumns; ++col) {
            const QRect cell(col * cw, row * rh, cw, rh);
            if (cell.intersects(area))
                PaintDayCell(p, col, row, cell);
        }
    // The flag holds for this loop alone; outside it PaintDayCell has to fill the background
    // itself.
    FBackgroundPainted = false;
}

void TplCalendarFormCalendar::UpdateDay(int day)
{
    int col = 0, row = 0;
    if (FModel.CellOfDay(day, col, row))
        update(col * ColWidth(), row * RowHeight(), ColWidth(), RowHeight());
}

// Collects what decides a cell's pixels apart from its size, so that two equal looks may share one
// picture. Anything new that DrawCell depends on has to go in here too, or kept cells will go on
// showing the old state. Without a host, or in a cell without a day, the look ends after the text
// and its colours.
TplCalendarFormCalendar::TCellLook TplCalendarFormCalendar::LookOfCell(int column, int row)
{
    TCellLook look;
    look.Text = CellText(column, row);
    look.WeekdayRow = row == 0;
    look.GridColor = FColor;
    look.Clear = FClearBackground;
    look.FontGeneration = FFontGeneration;
    const int d = FModel.DayAt(column, row);
    const bool hasDate = d > 0 && FHost;
    TDayCellData cellData;
    std::string holidayName;
    bool national = false;
    TCellPaint &cell = look.Cell;
    const TWeekSettings defaults;
    const TWeekSettings &week = FHost ? FHost->WeekSettings() : defaults;
    cell.HolidayColor = FHost ? ColorToQColor(FHost->HolidayTextColor(CalNo)) : QColor(Qt::red);
    cell.WeekdayColor = FHost ? ColorToQColor(FHost->NoHolidayTextColor(CalNo)) : FFontColor;
    TDateTime date = 0;
    if (hasDate) {
        date = EncodeDate(FModel.Year(), FModel.Month(), d);
        cellData = FHost->DayCell(date);
        national = FHost->IsHoliday(date, holidayName);
    }
    // Worked out for cells without a date as well, so the weekday names in the top row get their
    // colour from here too.
    cell.Holiday = IsCellHoliday(week, FModel.WeekdayOfColumn(column), d, national, cellData.PersonalHoliday);
    cell.Outlined = FTextOutline;
    if (!hasDate)
        return look;
    look.HasDate = true;
    // The holiday's name goes in only if the cell counts as a holiday under the week settings, so
    // name and colour agree.
    look.Names = CellNames(cell.Holiday ? holidayName : std::string(), cellData.Text, FHost->GetSekki(date));
    look.OpaqueNames = !look.Names.empty() && FHost->TextBackColorOpaque();
    TDayFill fill{cellData.DatedBack, cellData.YearlyBack, date == FHost->Today(), false, false};
    fill.IsBlinkDay = FHost->IsBlinkDay(date, fill.BlinkInverted);
    fill.Text = QColorToColor(cell.Holiday ? cell.HolidayColor : cell.WeekdayColor);
    // Names in a box of their own do not stand on the fill.
    if (!look.Names.empty() && !look.OpaqueNames)
        fill.NamesText = QColorToColor(cell.Holiday ? cell.WeekdayColor : cell.HolidayColor);
    look.Fill = DayFillColor(FColor, fill);
    // A day's own fill is opaque and already chosen to keep its text readable.
    cell.Outlined = FTextOutline && look.Fill == FColor;
    look.Mark = cellData.Mark;
    return look;
}

// The look is gathered anew even when the kept pixels will serve, which is how changes at the host
// are noticed. Cells outside the grid, and painters that KeepsCells turns down, are drawn
// directly.
void TplCalendarFormCalendar::PaintDayCell(QPainter &p, int column, int row, const QRect &rect)
{
    const TCellLook look = LookOfCell(column, row);
    if (column < 0 || column >= kGridColumns || row < 0 || row >= kGridRows || !KeepsCells(p)) {
        if (!(FClearBackground || FBackgroundPainted))
            p.fillRect(rect, ColorToQColor(FColor));
        DrawCell(p, look, rect);
        return;
    }
    const qreal dpr = p.device()->devicePixelRatioF();
    const QSize pixels = size() * dpr;
    const QImage::Format format = look.Clear ? QImage::Format_ARGB32_Premultiplied : QImage::Format_RGB32;
    // One image holds the whole grid in device pixels: a widget of 200 by 150 at ratio 2 needs 400
    // by 300. A new image has no content yet, so no cell may count as kept.
    if (FKept.size() != pixels || FKept.format() != format || FKept.devicePixelRatio() != dpr) {
        FKept = QImage(pixels, format);
        FKept.setDevicePixelRatio(dpr);
        for (TKeptCell &k : FKeptCells)
            k.Valid = false;
    }
    if (FKept.isNull() || !rect.intersects(QRect(QPoint(0, 0), size()))) { // out of memory, or outside
        if (!(FClearBackground || FBackgroundPainted))
            p.fillRect(rect, ColorToQColor(FColor));
        DrawCell(p, look, rect);
        return;
    }
    TKeptCell &kept = FKeptCells[row * kGridColumns + column];
    if (!kept.Valid || kept.Rect != rect || !(kept.Look == look)) {
        // The cell's pixels as a paint of the whole grid leaves them: the
        // grid colour (or nothing) first, then what the cell draws.
        QPainter ip(&FKept);
        // The clip keeps wide text or an outline out of the neighbouring cells, whose kept pixels
        // would otherwise carry the spill until they are redrawn.
        ip.setClipRect(rect);
        ip.setCompositionMode(QPainter::CompositionMode_Source);
        ip.fillRect(rect, look.Clear ? QColor(Qt::transparent) : ColorToQColor(look.GridColor));
        ip.setCompositionMode(QPainter::CompositionMode_SourceOver);
        DrawCell(ip, look, rect);
        ip.end();
        kept.Look = look;
        kept.Rect = rect;
        kept.Valid = true;
    }
    // The kept pixels replace what is there, as the grid colour and the
    // cell's own paint would; an opaque image does so by itself (and is
    // copied faster without being told).
    const QPainter::CompositionMode mode = p.compositionMode();
    if (look.Clear)
        p.setCompositionMode(QPainter::CompositionMode_Source);
    // The target is in widget units but the source rectangle is in image pixels: at ratio 2 a cell
    // at (40, 20) is read from (80, 40).
    p.drawImage(QPointF(rect.topLeft()), FKept, QRectF(QPointF(rect.topLeft()) * dpr, QSizeF(rect.size()) * dpr));
    p.setCompositionMode(mode);
}

void TplCalendarFormCalendar::DropKeptCells()
{
    // Frees the pixels; the next paint that keeps cells finds the size different and makes a new
    // image.
    FKept = QImage();
    for (TKeptCell &k : FKeptCells)
        k.Valid = false;
}

bool TplCalendarFormCalendar::KeepsCells(const QPainter &p)
{
    // Scaled or turned, the kept pixels would not be the ones a paint makes.
    return p.device() && p.worldTransform().type() <= QTransform::TxTranslate;
}

void TplCalendarFormCalendar::DrawCell(QPainter &p, const TCellLook &look, const QRect &rect)
{
    // A copy, because PlaceNumber writes its measurements into it and the look has to stay as it
    // was compared.
    TCellPaint cell = look.Cell;
    if (look.HasDate && look.Fill != look.GridColor)
        p.fillRect(rect, ColorToQColor(look.Fill));

    const TFontCache &fonts = Fonts();
    p.setFont(FFont);
    p.setPen(cell.Holiday ? cell.HolidayColor : cell.WeekdayColor);
    const QFontMetrics &fm = fonts.Grid;
    const QString &text = look.Text;
    const int tw = text.isEmpty() ? 0 : qCeil(Laid(0, text).size().width());
    const int W = rect.width(), H = rect.height();
    PlaceNumber(H, cell);
    if (!text.isEmpty()) {
        // Weekday names are centred in their row. Day numbers hang from the top of the cell,
        // raised by the lift that makes room for names.
        if (look.WeekdayRow)
            DrawLaid(p, 0, text, rect.left() + (W - tw) / 2, rect.top() + (H - fm.height()) / 2, cell.Outlined);
        else
            DrawLaid(p, 0, text, rect.left() + (W - tw) / 2, rect.top() - cell.NumberLift, cell.Outlined);
    }
    if (!look.HasDate)
        return;

    if (look.Mark > 0)
        DrawMark(p, look.Mark, MarkRect({rect.left(), rect.top(), W, H}, tw, cell.TextHeight),
                 cell.Holiday ? cell.HolidayColor : cell.WeekdayColor);
    if (!look.Names.empty())
        DrawScheduleText(p, look.Names, rect, cell, look.OpaqueNames);
}

void TplCalendarFormCalendar::PlaceNumber(int cellHeight, TCellPaint &cell)
{
    const TFontCache &fonts = Fonts();
    const QFontMetrics &fm = fonts.Grid;
    cell.FontSize = fonts.Size;
    cell.TextHeight = fm.height();
    // Digits stand on the baseline: below it the cell is free for names.
    // In a cell too low for a line of names there, the number moves up
    // into the blank top of its line box, which Japanese faces make tall.
    const int namePitch = SmallFont(NameSize(fonts.Size)).Pitch;
    // The room below the baseline. In a cell 40 high with an ascent of 30 it is 9; names with a
    // pitch of 14 lack 5, so the number rises by 5 if the blank above the digits allows it. Its
    // ink then ends at 26 and exactly one line fits. The limit leaves a pixel above the digits.
    const int band = cellHeight - (fm.ascent() + 1);
    cell.NumberLift = 0;
    if (band < namePitch)
        cell.NumberLift = std::clamp(namePitch - band, 0, std::max(0, fonts.DigitsInkTop - 1));
    cell.NumberInkBottom = fm.ascent() + 1 - cell.NumberLift;
}

std::vector<std::u16string> TplCalendarFormCalendar::CellNames(const std::string &holidayName,
                                                               const std::string &scheduleText,
                                                               const std::string &sekki)
{
    // Each name trimmed as the one joined line used to be.
    std::vector<std::u16string> names;
    // This order, holiday, schedule, solar term, is the order on screen. Empty names are left out,
    // so an index does not tell which kind a name is.
    for (const std::string *name : {&holidayName, &scheduleText, &sekki}) {
        const std::string trimmed = ComposeCellText(false, {}, *name, {});
        if (!trimmed.empty())
            names.push_back(QString::fromStdString(trimmed).toStdU16String());
    }
    return names;
}

const std::vector<TCellTextLine> &TplCalendarFormCalendar::FittedNames(const std::vector<std::u16string> &names,
                                                                       int cellWidth, int cellHeight,
                                                                       const TCellPaint &cell)
{
    // A pixel of margin each side keeps names of neighbouring days apart.
    const TCellTextSpace space{cellWidth - 2, cellHeight - cell.NumberInkBottom, NameSize(cell.FontSize),
                               kNameFloorSize};
    // The font is not part of the key because SetGridFont empties this cache. The separator keeps
    // "ab", "c" apart from "a", "bc". The returned reference is good until the next call, which
    // may insert or clear.
    QString key = QString::number(space.Width) + QLatin1Char('x') + QString::number(space.Height);
    for (const auto &n : names)
        key += QChar(0x1F) + QString::fromStdU16String(n);
    auto fitted = FFitted.find(key);
    if (fitted == FFitted.end()) {
        if (FFitted.size() > 4096)
            FFitted.clear();
        fitted =
            FFitted.insert(key, FitCellText(
                                    names, space,
                                    [this](const std::u16string &t, int size) {
                                        return SmallFont(size).Metrics.horizontalAdvance(QString::fromStdU16String(t));
                                    },
                                    [this](int size) { return SmallFont(size).Pitch; }));
    }
    return *fitted;
}

// Goes through the same steps as LookOfCell and DrawCell, so it returns the lines a paint would
// show. A change to how those choose the names or place the number has to be made here as well.
// Empty without a host or for a day the month does not have.
std::vector<TCellTextLine> TplCalendarFormCalendar::NameLines(int day)
{
    int column = 0, row = 0;
    if (!FHost || !FModel.CellOfDay(day, column, row))
        return {};
    const TDateTime date = EncodeDate(FModel.Year(), FModel.Month(), day);
    const TDayCellData cellData = FHost->DayCell(date);
    std::string holidayName;
    const bool national = FHost->IsHoliday(date, holidayName);
    const bool holiday =
        IsCellHoliday(FHost->WeekSettings(), FModel.WeekdayOfColumn(column), day, national, cellData.PersonalHoliday);
    TCellPaint cell;
    PlaceNumber(RowHeight(), cell);
    const auto names = CellNames(holiday ? holidayName : std::string(), cellData.Text, FHost->GetSekki(date));
    return names.empty() ? std::vector<TCellTextLine>{} : FittedNames(names, ColWidth(), RowHeight(), cell);
}

void TplCalendarFormCalendar::DrawMark(QPainter &p, int mark, const TRect &frame, const QColor &color)
{
    // A 2-pixel pen centred on the frame would spill a pixel outside it.
    const TRect inner{frame.Left + 1, frame.Top + 1, std::max(frame.Width - 2, 0), std::max(frame.Height - 2, 0)};
    p.save();
    p.setPen(QPen(color, 2));
    p.setBrush(Qt::NoBrush);
    // Mark 1 is a plain ellipse; the other marks come as polylines. Zero does not get here, as
    // DrawCell asks for marks above it.
    if (mark == 1) {
        p.drawEllipse(QRect(inner.Left, inner.Top, inner.Width, inner.Height));
    } else {
        for (const auto &line : MarkPolylines(mark, inner)) {
            QPolygon poly;
            for (const TPoint &pt : line)
                poly << QPoint(pt.X, pt.Y);
            p.drawPolyline(poly);
        }
    }
    p.restore();
}

void TplCalendarFormCalendar::DrawScheduleText(QPainter &p, const std::vector<std::u16string> &names, const QRect &rect,
                                               const TCellPaint &cell, bool opaque)
{
    // Names take the colour the number does not have, so on a holiday they stand in the weekday
    // colour. The box behind opaque names is the inverse of that.
    const QColor color = cell.Holiday ? cell.WeekdayColor : cell.HolidayColor;
    const QColor box = ColorToQColor(InvertColor(QColorToColor(color)));
    const int W = rect.width(), H = rect.height();
    const std::vector<TCellTextLine> &lines = FittedNames(names, W, H, cell);
    if (lines.empty())
        return;

    // Right under the digits in every cell, one line or several: the line
    // box of a Japanese face would leave a gap as high as a line of names.
    int y = rect.top() + cell.NumberInkBottom;
    p.save();
    p.setPen(color);
    for (const auto &l : lines) {
        const TSmallFont &f = SmallFont(l.Size);
        const QString text = QString::fromStdU16String(l.Text);
        const int lw = qCeil(Laid(l.Size, text).size().width());
        const int x = rect.left() + (W - lw) / 2;
        // Negative when the line box is taller than the pitch: 14 against 18 starts the text 2
        // pixels higher, which centres it in its slot.
        const int textTop = y + (f.Pitch - f.Metrics.height()) / 2;
        if (opaque)
            p.fillRect(x, y, lw, f.Pitch, box);
        // A laid-out text is drawn in the painter's font, not the one it was
        // laid out in.
        p.setFont(f.Font);
        DrawLaid(p, l.Size, text, x, textTop, cell.Outlined && !opaque);
        y += f.Pitch;
    }
    p.restore();
}

void TplCalendarFormCalendar::mousePressEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton)
        FPressed = true;
    QWidget::mousePressEvent(event);
}

// A click needs the left button pressed and released on this grid; dragging off before the release
// cancels it. In a double click Qt sends the second press as a double-click event, which does not
// set FPressed, so the release after it emits no second CellClicked.
void TplCalendarFormCalendar::mouseReleaseEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton && FPressed) {
        FPressed = false;
        if (rect().contains(event->position().toPoint()))
            emit CellClicked(event->position().toPoint());
    }
    QWidget::mouseReleaseEvent(event);
}

void TplCalendarFormCalendar::mouseDoubleClickEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton)
        emit CellDoubleClicked(event->position().toPoint());
}

void TplCalendarFormCalendar::mouseMoveEvent(QMouseEvent *event)
{
    emit HoverMoved(event->position().toPoint());
    QWidget::mouseMoveEvent(event);
}

} // namespace veltra
