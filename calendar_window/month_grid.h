// The month grid of a month window: 7 columns by 7 rows, the weekday names in
// row 0 and the weeks below, every cell painted from the shared state (the
// schedule store, holidays, solar terms, blinking) each time.
#pragma once

#include "calendar_window/cell_text_layout.h"
#include "calendar_window/month_grid_model.h"
#include "platform/qt_color.h"

#include <QFont>
#include <QFontMetrics>
#include <QHash>
#include <QImage>
#include <QStaticText>
#include <QTimer>
#include <QWidget>

#include <array>
#include <map>
#include <memory>
#include <vector>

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
    // In a window with an alpha channel the grid colour is left clear, so
    // the back window beneath gives those pixels the month's opacity and
    // text is smoothed against what really lies behind it.
    bool ClearBackground() const { return FClearBackground; }
    void SetClearBackground(bool clear);
    QColor FontColor() const { return FFontColor; }
    void SetFontColor(const QColor &color) { FFontColor = color; }
    // A thin outline round text that lies on the see-through background
    // (weekday names, day numbers, names), not on a day's own fill.
    bool TextOutline() const { return FTextOutline; }
    void SetTextOutline(bool outline);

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
    // The lines of names under a day of the month shown, as the next paint
    // draws them at the grid's present size.
    std::vector<TCellTextLine> NameLines(int day);

signals:
    void CellClicked(const QPoint &pos);
    void CellDoubleClicked(const QPoint &pos);
    void HoverMoved(const QPoint &pos);
    void Painted();
    void DateChanged();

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
        int NumberInkBottom = 0; // below the top of the cell
        int NumberLift = 0;      // how far the day number sits above the top
        bool Outlined = false;   // the text lies on the see-through background
        bool operator==(const TCellPaint &) const = default;
    };
    // Everything a cell's pixels depend on besides its size: two equal looks
    // paint the same pixels. DrawCell reads nothing else, so whatever a cell
    // comes to draw has to be added here, or a kept cell would not change.
    struct TCellLook {
        QString Text; // the day number or the weekday's name
        bool WeekdayRow = false;
        bool HasDate = false;
        TColor GridColor = 0;
        bool Clear = false;
        int FontGeneration = 0;
        TColor Fill = 0;
        int Mark = 0;
        std::vector<std::u16string> Names;
        bool OpaqueNames = false;
        TCellPaint Cell;
        bool operator==(const TCellLook &) const = default;
    };
    TCellLook LookOfCell(int column, int row);
    void DrawCell(QPainter &painter, const TCellLook &look, const QRect &rect);
    // Each cell as last painted, redrawn only when its look or place changes:
    // drawing the glyphs was most of a paint, copying pixels is a fraction.
    // One image for the grid, so that dropping it gives its memory back.
    struct TKeptCell {
        TCellLook Look;
        QRect Rect;
        bool Valid = false;
    };
    std::array<TKeptCell, kGridColumns * kGridRows> FKeptCells;
    QImage FKept;
    QTimer FDropKept;
    void DropKeptCells();
    int FFontGeneration = 0;
    static bool KeepsCells(const QPainter &painter);
    // Where the day number goes in a cell of this height, and where the
    // room for names below it begins.
    void PlaceNumber(int cellHeight, TCellPaint &cell);
    static std::vector<std::u16string> CellNames(const std::string &holidayName, const std::string &scheduleText,
                                                 const std::string &sekki);
    const std::vector<TCellTextLine> &FittedNames(const std::vector<std::u16string> &names, int cellWidth,
                                                  int cellHeight, const TCellPaint &cell);
    void DrawMark(QPainter &painter, int mark, const TRect &frame, const QColor &color);
    // The holiday name, schedule line and solar term under the day number.
    void DrawScheduleText(QPainter &painter, const std::vector<std::u16string> &names, const QRect &rect,
                          const TCellPaint &cell, bool opaque);

    // Metrics of the grid font, made once per font rather than once per cell.
    struct TFontCache {
        QFontMetrics Grid;
        int Size;
        // Blank rows above the digits' ink within the line box.
        int DigitsInkTop;
    };
    const TFontCache &Fonts();
    // The names' font at a size in points, with the distance between lines.
    struct TSmallFont {
        QFont Font;
        QFontMetrics Metrics;
        int Pitch;
    };
    const TSmallFont &SmallFont(int size);
    // The names' size when they fit: under half the day numbers' size.
    static int NameSize(int gridFontSize);
    std::map<int, TSmallFont> FSmallFonts;
    // Laid-out texts by font (0 the grid font, else the names' size): day
    // numbers and names are the same from one paint to the next, and shaping
    // them again was most of a paint's cost.
    const QStaticText &Laid(int font, const QString &text);
    void DrawLaid(QPainter &painter, int font, const QString &text, int x, int y, bool outlined = false);
    QHash<int, QHash<QString, QStaticText>> FLaid;
    // How a cell's names were fitted, by names and cell size: fitting
    // measures many prefixes, and the answer does not change between paints.
    QHash<QString, std::vector<TCellTextLine>> FFitted;

    std::unique_ptr<TFontCache> FFontCache;
    TMonthGridModel FModel;
    ICalendarGridHost *FHost = nullptr;
    TColor FColor = 0xFFFFFF;
    QFont FFont;
    QColor FFontColor{Qt::black};
    bool FPressed = false;
    bool FClearBackground = false;
    bool FBackgroundPainted = false;
    bool FTextOutline = false;
};

} // namespace veltra
