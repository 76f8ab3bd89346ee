// The month grid of a month window: 7 columns by 7 rows, the weekday names in
// row 0 and the weeks below, every cell painted from the shared state (the
// schedule store, holidays, solar terms, blinking) each time.
#pragma once

#include "calendar_window/month_grid_model.h"

#include <QFont>
#include <QFontMetrics>
#include <QHash>
#include <QStaticText>
#include <QWidget>

#include <memory>

class QPainter;

namespace veltra {

class TplCalendarForm;

// What the grid reads while it paints and reports when the user acts on it.
class ICalendarGridHost {
public:
    virtual ~ICalendarGridHost() = default;
    virtual bool IsStart() const = 0;
    virtual const TWeekSettings &WeekSettings() const = 0;
    virtual TColor HolidayTextColor(int calNo) const = 0;
    virtual TColor NoHolidayTextColor(int calNo) const = 0;
    virtual bool TextBackColorOpaque() const = 0;
    virtual TDateTime Today() const = 0;
    // Whether `date` is the blinking day, and which of its two colours shows.
    virtual bool IsBlinkDay(TDateTime date, bool &inverted) const = 0;
    virtual TDayCellData DayCell(TDateTime date) const = 0;
    virtual bool IsHoliday(TDateTime date, std::string &name) const = 0;
    virtual std::string GetSekki(TDateTime date) const = 0;
};

class TplCalendarFormCalendar : public QWidget {
    Q_OBJECT
public:
    explicit TplCalendarFormCalendar(QWidget *parent = nullptr);

    void SetHost(ICalendarGridHost *host) { FHost = host; }
    ICalendarGridHost *Host() const { return FHost; }
    TplCalendarForm *FCalForm = nullptr;
    int CalNo = 0;

    TDateTime Date() const { return FModel.Date(); }
    // Repaints the whole grid; the month offset follows the new month.
    void SetDate(TDateTime date);
    int Year() const { return FModel.Year(); }
    int Month() const { return FModel.Month(); }
    int Day() const { return FModel.Day(); }
    int StartOfWeek() const { return FModel.StartOfWeek(); }
    void SetStartOfWeek(int startOfWeek);
    const TMonthGridModel &Model() const { return FModel; }

    TColor Color() const { return FColor; }
    void SetColor(TColor color);
    QFont GridFont() const { return FFont; }
    void SetGridFont(const QFont &font);
    QColor FontColor() const { return FFontColor; }
    void SetFontColor(const QColor &color) { FFontColor = color; }

    int ColWidth() const { return width() / kGridColumns; }
    int RowHeight() const { return height() / kGridRows; }
    // Cell of a point in grid coordinates; outside the grid it is a cell
    // without a day.
    void MouseCoord(int x, int y, int &column, int &row) const;
    // Day number under a point, 0 for none.
    int DayAtPoint(const QPoint &p) const;
    QString CellText(int column, int row) const;

    // Repaints the one cell of a day of the shown month (today's mark moving
    // on, a blink); other days are left alone.
    void UpdateDay(int day);

    // Paints every cell of the grid that meets `dirty` (all of them when it
    // is null); the widget's paint and the benchmark both come through here.
    void PaintAllCells(QPainter &painter, const QRect &dirty = QRect());
    void PaintDayCell(QPainter &painter, int column, int row, const QRect &rect);

signals:
    void CellClicked(const QPoint &pos);
    void CellDoubleClicked(const QPoint &pos);
    void HoverMoved(const QPoint &pos);
    void RightButtonDown(const QPoint &pos);
    void Painted();

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;

private:
    struct TCellPaint {
        bool Holiday = false;
        QColor HolidayColor, WeekdayColor;
        int FontSize = 0;
        int TextHeight = 0;
    };
    void DrawMark(QPainter &painter, int mark, const TRect &frame, const QColor &color);
    void DrawScheduleText(QPainter &painter, const QString &text, const QRect &rect,
                          const TCellPaint &cell);

    // Metrics of the grid font and of the small schedule-text font, made
    // once per font rather than once per cell.
    struct TFontCache {
        QFont Small;
        QFontMetrics Grid;
        QFontMetrics SmallMetrics;
        int Size;
    };
    const TFontCache &Fonts();
    // Laid-out texts by font (0 grid, 1 schedule text): day numbers and
    // lines are the same from one paint to the next, and shaping them again
    // was most of a paint's cost.
    const QStaticText &Laid(int font, const QString &text);
    void DrawLaid(QPainter &painter, int font, const QString &text, int x, int y);
    QHash<QString, QStaticText> FLaid[2];

    std::unique_ptr<TFontCache> FFontCache;
    TMonthGridModel FModel;
    ICalendarGridHost *FHost = nullptr;
    TColor FColor = 0xFFFFFF;
    QFont FFont;
    QColor FFontColor{Qt::black};
    bool FPressed = false;
};

QColor ColorToQColor(TColor c);
TColor QColorToColor(const QColor &c);

} // namespace veltra
