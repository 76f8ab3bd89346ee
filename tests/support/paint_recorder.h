// What a month's grid was asked to repaint on the screen, for the widget
// tests that hold a change to the cells it touched.
#pragma once

#include "calendar_window/month_grid.h"
#include "calendar_window/month_window.h"

#include <QAbstractEventDispatcher>
#include <QCoreApplication>
#include <QEvent>
#include <QPaintEvent>
#include <QRect>
#include <QRegion>

namespace veltra::test {

// Runs what is pending until nothing is: the posted paints and the window
// shape updates they start on zero-interval timers, which paint again where
// the shape changed. No real time needs to pass for any of it.
inline void Settle()
{
    auto *events = QCoreApplication::eventDispatcher();
    for (int round = 0; round < 100 && events->processEvents(QEventLoop::AllEvents); ++round) {
    }
}

// The window's shape is found by painting it into an image; that does not
// count.
struct TPaintRecorder : QObject {
    TPaintRecorder(QWidget *w, TplCalendarForm *form) : Form(form) { w->installEventFilter(this); }
    bool eventFilter(QObject *, QEvent *e) override
    {
        if (e->type() == QEvent::Paint && !Form->RenderingShape())
            Region |= static_cast<QPaintEvent *>(e)->region();
        return false;
    }
    TplCalendarForm *Form;
    QRegion Region;
};

// The cell of `day` in the grid, in the grid's coordinates.
inline QRect CellOf(const TplCalendarFormCalendar *grid, int day)
{
    int c = 0, r = 0;
    grid->Model().CellOfDay(day, c, r);
    return QRect(c * grid->ColWidth(), r * grid->RowHeight(), grid->ColWidth(), grid->RowHeight());
}

} // namespace veltra::test
