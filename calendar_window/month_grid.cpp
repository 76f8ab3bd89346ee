#include "calendar_window/month_grid.h"

#include <QMouseEvent>
#include <QPainter>
#include <QtMath>

namespace veltra {

QColor ColorToQColor(TColor c)
{
    return QColor(RedOf(c), GreenOf(c), BlueOf(c));
}

TColor QColorToColor(const QColor &c)
{
    return MakeColor(c.red(), c.green(), c.blue());
}

TplCalendarFormCalendar::TplCalendarFormCalendar(QWidget *parent) : QWidget(parent)
{
    setMouseTracking(true);
    setFocusPolicy(Qt::ClickFocus);
    FFont.setBold(true);
    FModel.SetDate(EncodeDate(2000, 1, 31));
}

void TplCalendarFormCalendar::SetDate(TDateTime date)
{
    FModel.SetDate(date);
    update();
}

void TplCalendarFormCalendar::SetStartOfWeek(int startOfWeek)
{
    if (FModel.SetStartOfWeek(startOfWeek))
        update();
}

void TplCalendarFormCalendar::SetColor(TColor color)
{
    if (color == FColor)
        return;
    FColor = color;
    update();
}

void TplCalendarFormCalendar::SetGridFont(const QFont &font)
{
    FFont = font;
    FFontCache.reset();
    FLaid[0].clear();
    FLaid[1].clear();
    update();
}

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
    st.setTextFormat(Qt::PlainText);
    st.setPerformanceHint(QStaticText::AggressiveCaching);
    st.prepare(QTransform(), font == 0 ? FFont : Fonts().Small);
    return *cache.insert(text, st);
}

void TplCalendarFormCalendar::DrawLaid(QPainter &painter, int font, const QString &text, int x, int y)
{
    painter.drawStaticText(x, y, Laid(font, text));
}

const TplCalendarFormCalendar::TFontCache &TplCalendarFormCalendar::Fonts()
{
    if (!FFontCache) {
        const int size = FFont.pointSize() > 0 ? FFont.pointSize() : 9;
        QFont small = FFont;
        small.setPointSize(std::max(1, RoundHalfEven(size * 0.45)));
        FFontCache.reset(new TFontCache{small, QFontMetrics(FFont), QFontMetrics(small), size});
    }
    return *FFontCache;
}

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
        const int mode = FHost ? FHost->WeekSettings().WeekDayMode : 1;
        return QString::fromStdString(ShortWeekdayName(FModel.WeekdayOfColumn(column), mode));
    }
    const int d = FModel.DayAt(column, row);
    return d > 0 ? QString::number(d) : QString();
}

void TplCalendarFormCalendar::paintEvent(QPaintEvent *event)
{
    QPainter p(this);
    PaintAllCells(p, event->rect());
    p.end();
    emit Painted();
}

void TplCalendarFormCalendar::PaintAllCells(QPainter &p, const QRect &dirty)
{
    if (FHost)
        FModel.SetStartOfWeek(FHost->WeekSettings().StartOfWeek);
    const int cw = ColWidth(), rh = RowHeight();
    const QRect area = dirty.isNull() ? rect() : dirty & rect();
    p.fillRect(area, ColorToQColor(FColor));
    for (int row = 0; row < kGridRows; ++row)
        for (int col = 0; col < kGridColumns; ++col) {
            const QRect cell(col * cw, row * rh, cw, rh);
            if (cell.intersects(area))
                PaintDayCell(p, col, row, cell);
        }
}

void TplCalendarFormCalendar::UpdateDay(int day)
{
    int col = 0, row = 0;
    if (FModel.CellOfDay(day, col, row))
        update(col * ColWidth(), row * RowHeight(), ColWidth(), RowHeight());
}

void TplCalendarFormCalendar::PaintDayCell(QPainter &p, int column, int row, const QRect &rect)
{
    const QString text = CellText(column, row);
    const int d = FModel.DayAt(column, row);
    const bool hasDate = d > 0 && FHost;
    TDateTime date = 0;
    TDayCellData data;
    std::string holidayName;
    bool national = false;
    if (hasDate) {
        date = EncodeDate(FModel.Year(), FModel.Month(), d);
        data = FHost->DayCell(date);
        TDayFill fill{data.DatedBack, data.YearlyBack, date == FHost->Today(), false, false};
        fill.IsBlinkDay = FHost->IsBlinkDay(date, fill.BlinkInverted);
        p.fillRect(rect, ColorToQColor(DayFillColor(FColor, fill)));
        national = FHost->IsHoliday(date, holidayName);
    } else {
        p.fillRect(rect, ColorToQColor(FColor));
    }

    TCellPaint cell;
    const TWeekSettings defaults;
    const TWeekSettings &week = FHost ? FHost->WeekSettings() : defaults;
    const int w = FModel.WeekdayOfColumn(column);
    cell.Holiday = IsCellHoliday(week, w, d, national, data.PersonalHoliday);
    cell.HolidayColor = FHost ? ColorToQColor(FHost->HolidayTextColor(CalNo)) : QColor(Qt::red);
    cell.WeekdayColor = FHost ? ColorToQColor(FHost->NoHolidayTextColor(CalNo)) : FFontColor;

    const TFontCache &fonts = Fonts();
    p.setFont(FFont);
    p.setPen(cell.Holiday ? cell.HolidayColor : cell.WeekdayColor);
    const QFontMetrics &fm = fonts.Grid;
    const int tw = text.isEmpty() ? 0 : qCeil(Laid(0, text).size().width());
    const int W = rect.width(), H = rect.height();
    if (!text.isEmpty()) {
        if (row == 0)
            DrawLaid(p, 0, text, rect.left() + (W - tw) / 2, rect.top() + (H - fm.height()) / 2);
        else
            DrawLaid(p, 0, text, rect.left() + (W - tw) / 2, rect.top());
    }

    cell.FontSize = fonts.Size;
    cell.TextHeight = fm.height();
    if (!hasDate)
        return;

    if (data.Mark > 0)
        DrawMark(p, data.Mark,
                 MarkRect({rect.left(), rect.top(), W, H}, tw, cell.TextHeight),
                 cell.Holiday ? cell.HolidayColor : cell.WeekdayColor);
    const std::string composed =
        ComposeCellText(cell.Holiday, holidayName, data.Text, FHost->GetSekki(date));
    if (!composed.empty() && composed != " ")
        DrawScheduleText(p, QString::fromStdString(composed), rect, cell);
}

void TplCalendarFormCalendar::DrawMark(QPainter &p, int mark, const TRect &frame, const QColor &color)
{
    // A 2-pixel pen centred on the frame would spill a pixel outside it.
    const TRect inner{frame.Left + 1, frame.Top + 1, std::max(frame.Width - 2, 0),
                      std::max(frame.Height - 2, 0)};
    p.save();
    p.setPen(QPen(color, 2));
    p.setBrush(Qt::NoBrush);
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

void TplCalendarFormCalendar::DrawScheduleText(QPainter &p, const QString &text, const QRect &rect,
                                               const TCellPaint &cell)
{
    const QColor color = cell.Holiday ? cell.WeekdayColor : cell.HolidayColor;
    const TFontCache &fonts = Fonts();
    const QFont &small = fonts.Small;
    const QFontMetrics &fm = fonts.SmallMetrics;
    const bool opaque = FHost && FHost->TextBackColorOpaque();
    const QColor box = ColorToQColor(InvertColor(QColorToColor(color)));
    p.save();
    p.setFont(small);
    p.setPen(color);
    const int W = rect.width(), H = rect.height();
    const int hD = cell.TextHeight;
    const int th = std::max(fm.height(), 1);
    const int bottom = rect.top() + H;
    auto drawLine = [&](const QString &line, int y) {
        if (line.isEmpty())
            return;
        const int lw = qCeil(Laid(1, line).size().width());
        const int x = rect.left() + (W - lw) / 2;
        if (opaque)
            p.fillRect(x, y, lw, th, box);
        DrawLaid(p, 1, line, x, y);
    };
    const int tw = qCeil(Laid(1, text).size().width());
    if (W >= tw) {
        drawLine(text, H - hD < th ? bottom - th : rect.top() + hD);
    } else {
        int lines = (H - hD) / th;
        const bool below = lines > 0;
        if (!below)
            lines = 1;
        // Widths of the prefixes from the characters' own advances, so the
        // bisection does not shape the text again for every probe. A
        // surrogate pair counts on its first half.
        std::vector<int> prefix(static_cast<std::size_t>(text.size()) + 1, 0);
        for (qsizetype i = 0; i < text.size(); ++i) {
            int advance = 0;
            if (text[i].isHighSurrogate() && i + 1 < text.size())
                advance = fm.horizontalAdvance(text.mid(i, 2));
            else if (!text[i].isLowSurrogate())
                advance = fm.horizontalAdvance(text[i]);
            prefix[static_cast<std::size_t>(i) + 1] = prefix[static_cast<std::size_t>(i)] + advance;
        }
        const auto broken =
            BreakTextLines(text.toStdU16String(), W, lines, [&prefix](std::size_t b, std::size_t n) {
                return prefix[b + n] - prefix[b];
            });
        for (std::size_t j = 0; j < broken.size(); ++j)
            drawLine(QString::fromStdU16String(broken[j]),
                     below ? rect.top() + hD + static_cast<int>(j) * th : bottom - th);
    }
    p.restore();
}

void TplCalendarFormCalendar::mousePressEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton)
        FPressed = true;
    else if (event->button() == Qt::RightButton)
        emit RightButtonDown(event->position().toPoint());
    QWidget::mousePressEvent(event);
}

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
