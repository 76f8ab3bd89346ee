// The calendars as part of the desktop: back to the bottom of the stack when
// the program loses the focus, and a see-through month made readable while
// it is active and another window lies over it.
#include "app/main_form.h"

#include "platform/x11_desktop.h"

#include <QApplication>
#include <QCursor>

#include <utility>
#include <vector>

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
    if (!form || IsEditorVisible())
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
    if (FIsStart || !form || IsEditorVisible())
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
    if (FIsStart || !IsEditorVisible())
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
    if (FIsStart)
        return;
    for (int k = 1; k <= Calendars->Count; ++k) {
        X11SettleDesktopWindow(Calendars->CalForm[k]);
        X11SettleDesktopWindow(Calendars->ABackForm[k]);
    }
    // Sent down in index order, month 1 always ended above the others, also
    // over the month a person had just brought to the front.
    std::vector<TNativeWindow> months;
    for (int k = 1; k <= Calendars->Count; ++k)
        if (Calendars->CalForm[k] && Calendars->ABackForm[k])
            months.push_back(NativeWindowOf(Calendars->CalForm[k]));
    months = HighestFirst(TopLevels ? TopLevels->List() : std::vector<TTopLevelWindow>{}, std::move(months));
    const bool editor = IsEditorVisible();
    for (TNativeWindow w : months) {
        int k = 1;
        while (k <= Calendars->Count && NativeWindowOf(Calendars->CalForm[k]) != w)
            ++k;
        if (k > Calendars->Count)
            continue;
        TplCalendarForm *f = Calendars->CalForm[k];
        TBackForm *b = Calendars->ABackForm[k];
        if (!editor)
            b->SetAlphaBlendValue(Calendars->Opacity.CurrentCalFormAlphaBlendValue[k]);
        // Another program is active now and may have raised itself or been
        // restacked around the calendars: they go back to the bottom. The
        // back window goes down after its month and so ends directly beneath
        // it; placed below its month as a sibling instead, some managers put
        // it at the bottom of the layer, under the other months, which then
        // showed through the month's see-through holes.
        if (f->isVisible() && b->isVisible()) {
            Stack.MoveToBottom(w);
            Stack.MoveToBottom(NativeWindowOf(b));
        }
    }
    // The month being edited stays beneath the editor.
    if (editor)
        ApplicationEvents1Activate();
}

} // namespace veltra
