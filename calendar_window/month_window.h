// A month window: a borderless window at the bottom of the desktop's stack
// with a header (the month caption, on one window the clock, on window 1 the
// month navigation) above the month grid. The back window beneath shows
// through wherever the month's background colour would be: with a
// compositor those pixels are left clear in the window's alpha channel, so
// text is smoothed against what really lies behind it; without one the
// background colour is a colour key, cut out of the window's shape, and the
// back window receives the mouse there.
#pragma once

#include "platform/bevel_label.h"
#include "calendar_window/month_grid.h"

#include <QPointer>
#include <QTimer>
#include <QWidget>

class QLineEdit;
class QPushButton;
class QLabel;

namespace veltra {

class TBackForm;
class TplCalendarForm;
class TOutlinedLabel;

// What a month window asks of the program's controller.
// Pixels that differ from the key colour; the window's shape.
QRegion RegionUnlikeColor(const QImage &image, QRgb key);

class ICalendarFormHost : public ICalendarGridHost {
public:
    virtual bool IsEditorVisible() const = 0;
    virtual void SetActiveCalFormNo(int calNo) = 0;
    // The window's activation event (stacking and the overlap raise).
    virtual void OnFormActivateEvent(TplCalendarForm *form) = 0;
    virtual void OnFormDeactivateEvent(TplCalendarForm *form) = 0;
    virtual void OnCalendarPanelClickEvent(TplCalendarForm *form) = 0;
    virtual void OnCalendarClickEvent(TplCalendarForm *form, const QPoint &gridPos) = 0;
    virtual void ShowHeaderPopup(TplCalendarForm *form, const QPoint &globalPos) = 0;
    virtual void ShowSizeHint(TplCalendarForm *form, const QPoint &globalPos) = 0;
    virtual void HideSizeHint() = 0;
    // The day popup over a grid or a back window; it remembers where the
    // cursor was when it last opened.
    virtual void ShowHintForm(int calNo) = 0;
    virtual QPoint LastHintMousePos() const = 0;
    // Double click on a cell without a day: toggles the see-through background.
    virtual void ToggleTransparent(int calNo) = 0;
    // Month navigation of window 1; `first` is the wanted month.
    virtual void NavigateTo(TDateTime first) = 0;
    virtual void ShowMessage(const QString &text) = 0;
    // Work area of the primary screen, where dragged windows are pushed back.
    virtual QRect WorkArea() const = 0;
};

class THeaderPanel : public QWidget {
    Q_OBJECT
public:
    explicit THeaderPanel(QWidget *parent) : QWidget(parent) { setMouseTracking(true); }
signals:
    void Pressed(QMouseEvent *event);
    void Released(QMouseEvent *event);
    void Moved(QMouseEvent *event);
    void Entered();

protected:
    void mousePressEvent(QMouseEvent *e) override { emit Pressed(e); }
    void mouseReleaseEvent(QMouseEvent *e) override { emit Released(e); }
    void mouseMoveEvent(QMouseEvent *e) override { emit Moved(e); }
    void enterEvent(QEnterEvent *) override { emit Entered(); }
};

class TplCalendarForm : public QWidget {
    Q_OBJECT
public:
    TplCalendarForm(int calNo, ICalendarFormHost *host);

    int Tag = 0;
    THeaderPanel *Panel = nullptr;
    TplCalendarFormCalendar *Calendar = nullptr;
    TBevelLabel *BevelLabel1 = nullptr;
    TBevelLabel *BevelLblTime = nullptr;
    QWidget *PanelBeforeAfter = nullptr;
    QPushButton *BtnBeforeMonth = nullptr;
    QPushButton *BtnAfterMonth = nullptr;
    QWidget *PanelYearMonth = nullptr;
    QLineEdit *LEYear = nullptr;
    QLineEdit *LEMonth = nullptr;
    QWidget *PanelGo = nullptr;
    QPushButton *BtnGo = nullptr;
    QPoint MouseDownPos;
    QPointer<TBackForm> BackForm;

    ICalendarFormHost *Host() const { return FHost; }

    // The background colour, which is also the see-through key.
    TColor Color() const { return FColor; }
    void SetColor(TColor color);
    TColor PanelColor() const { return FPanelColor; }
    void SetPanelColor(TColor color);
    // The header's font; its colour is the caption's colour.
    QFont PanelFont() const { return FPanelFont; }
    QColor PanelFontColor() const { return FPanelFontColor; }
    void SetPanelFont(const QFont &font, const QColor &color);
    // The outline round the grid's texts and the header's captions.
    bool TextOutline() const { return Calendar->TextOutline(); }
    void SetTextOutline(bool outline);
    // Entry fields' background: white on a cream calendar, cream otherwise.
    void SetEntryFieldColor(TColor color);

    // Lays out header, clock label and grid for the window's current size.
    // `autoGridFont` lets the grid font follow the window size.
    void LayoutForSize(bool autoGridFont);
    int HeaderHeight() const;
    // The navigation controls sized from the header's font and height.
    void LayoutHeaderControls();
    // Whether the window has an alpha channel (a compositor runs) rather
    // than a shape cut out along the background colour.
    bool AlphaWindow() const { return FAlphaWindow; }
    void PlaceClockLabel(const QString &timeText);
    void SetNavigationVisible(bool visible);

    // Header handlers, also reached from the back window.
    void PanelMouseDown(Qt::MouseButton button, const QPoint &globalPos);
    void PanelMouseEnter(const QPoint &globalPos);
    void PanelMouseMove(Qt::MouseButtons buttons, const QPoint &globalPos);
    void CalendarDblClick(const QPoint &gridPos);
    // In front of other windows while the person works with it; the
    // program's deactivation sends it back to the bottom.
    void BringToFront();

    // Cuts the background colour out of the window's shape; only when the
    // picture changed, so an unchanged grid costs one offscreen render.
    void ScheduleShapeUpdate();
    void UpdateShape();
    QRegion ShapeRegion() const { return FShape; }
    // While the shape is found, the window paints into an image, not the screen.
    bool RenderingShape() const { return FRenderingShape; }

    // Gives the window's paint buffer back while the month is idle; the next
    // paint, an exposure included, paints the whole month into a new one.
    void ReleasePaintBuffer();
    bool PaintBufferReleased() const { return FBufferReleased; }

protected:
    bool event(QEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;
    void moveEvent(QMoveEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    void BtnBeforeMonthClick();
    void BtnAfterMonthClick();
    void BtnGoClick();
    void FinishDrag();
    void EndManualMove();
    void ShowMonthPlaceholders();

    ICalendarFormHost *FHost;
    TColor FColor = 0xFFFFFF;
    TColor FPanelColor = MakeColor(192, 220, 192);
    QFont FPanelFont;
    QColor FPanelFontColor{Qt::black};
    TOutlinedLabel *FLblYear = nullptr;
    TOutlinedLabel *FLblMonth = nullptr;
    bool FAlphaWindow = false;
    QRegion FShape;
    QTimer FShapeTimer;
    bool FRenderingShape = false;
    QTimer FReleaseBuffer;
    bool FBufferReleased = false;
    bool FDragArmed = false;
    bool FManualMove = false;
    QPoint FManualOffset;
};

} // namespace veltra
