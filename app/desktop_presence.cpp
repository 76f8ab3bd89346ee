// The calendars as part of the desktop: back to the bottom of the stack when
// the program loses the focus, and a see-through month made readable while
// it is active and another window lies over it.
#include "app/main_form.h"

#include "platform/x11_desktop.h"
#include "settings_dialog/config_form.h"

#include <QApplication>
#include <QCursor>

namespace veltra {
namespace {

TScreenRect ScreenRectOf(const QRect &r)
{
    return {r.left(), r.top(), r.right(), r.bottom()};
}

// The schedule editor's window, found by its class so that the editor needs
// no entry point of its own for being stacked against.
QWidget *VisibleScheduleEditor()
{
    for (QWidget *w : QApplication::topLevelWidgets())
        if (w->isVisible() && w->inherits("veltra::TScheduleForm"))
            return w;
    return nullptr;
}

} // namespace

bool TVeltraMainForm::IsOverlappedNow(int n) const
{
    if (!TopLevels)
        return false;
    const std::vector<TTopLevelWindow> windows = TopLevels->List();
    // Every window of the program counts as its own: months, back windows,
    // the menu and the dialogs.
    return IsOverlapped(ScreenRectOf(CalFormRect[n]), windows, IsOwnWindow);
}

void TVeltraMainForm::OnFormActivateEvent(TplCalendarForm *form)
{
    if (!ConfigForm || !form || IsEditorVisible())
        return;
    const int n = form->Tag;
    if (n < 1 || n > Calendars->Count || n != ActiveCalFormNo || !Calendars->ABackForm[n])
        return;
    // Calendars that are readable on their own are never raised.
    if (Calendars->Opacity.CurrentCalFormAlphaBlendValue[n] >= 120)
        return;
    CalFormRect[n] = form->frameGeometry();
    IsInterSectRectWindow = IsOverlappedNow(n);
    Calendars->ABackForm[n]->SetAlphaBlendValue(
        IsInterSectRectWindow ? 120 : Calendars->Opacity.CurrentCalFormAlphaBlendValue[n]);
}

void TVeltraMainForm::OnFormDeactivateEvent(TplCalendarForm *form)
{
    if (FIsStart || !ConfigForm || !form || IsEditorVisible())
        return;
    const int n = form->Tag;
    if (n < 1 || n > Calendars->Count || !Calendars->ABackForm[n])
        return;
    if (Calendars->Opacity.CurrentCalFormAlphaBlendValue[n] >= 120)
        return;
    // Focus moving to the menu or a child of the month while the pointer is
    // still over it keeps the month readable.
    if (form->frameGeometry().contains(QCursor::pos()))
        return;
    Calendars->ABackForm[n]->SetAlphaBlendValue(Calendars->Opacity.CurrentCalFormAlphaBlendValue[n]);
}

void TVeltraMainForm::ApplicationEvents1Activate()
{
    if (FIsStart || !ConfigForm || !IsEditorVisible())
        return;
    const int n = ActiveCalFormNo;
    QWidget *editor = VisibleScheduleEditor();
    if (!editor || n < 1 || n > Calendars->Count || !Calendars->CalForm[n] || !Calendars->ABackForm[n])
        return;
    Stack.StackBelow(NativeWindowOf(Calendars->CalForm[n]), NativeWindowOf(editor));
    Stack.StackBelow(NativeWindowOf(Calendars->ABackForm[n]), NativeWindowOf(Calendars->CalForm[n]));
}

void TVeltraMainForm::ApplicationEvents1Deactivate()
{
    if (FIsStart || !ConfigForm)
        return;
    for (int k = 1; k <= Calendars->Count; ++k) {
        X11SettleDesktopWindow(Calendars->CalForm[k]);
        X11SettleDesktopWindow(Calendars->ABackForm[k]);
    }
    if (IsEditorVisible()) {
        for (int k = 1; k <= Calendars->Count; ++k)
            if (Calendars->CalForm[k])
                Stack.MoveToBottom(NativeWindowOf(Calendars->CalForm[k]));
        ApplicationEvents1Activate();
        return;
    }
    for (int k = 1; k <= Calendars->Count; ++k) {
        TplCalendarForm *f = Calendars->CalForm[k];
        TBackForm *b = Calendars->ABackForm[k];
        if (!f || !b)
            continue;
        b->SetAlphaBlendValue(Calendars->Opacity.CurrentCalFormAlphaBlendValue[k]);
        // Another program is active now and may have raised itself or
        // been restacked around the calendars: they go back to the bottom.
        if (f->isVisible() && b->isVisible()) {
            Stack.MoveToBottom(NativeWindowOf(f));
            Stack.StackBelow(NativeWindowOf(b), NativeWindowOf(f));
        }
    }
}

} // namespace veltra
