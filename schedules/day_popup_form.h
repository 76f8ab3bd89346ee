// The day popup: date, holiday, rokuyo and solar term of the day under the
// pointer, its forecast and its schedule text, next to the day's cell.
#pragma once

#include <QPoint>
#include <QTimer>
#include <QWidget>

#include <cstdint>
#include <functional>

class QFrame;
class QLabel;

namespace veltra {

class IClock;
class IDaySource;
class IMonthGeometry;

class THintForm : public QWidget {
    Q_OBJECT
public:
    THintForm(IDaySource &days, const IMonthGeometry &months, IClock &clock);
    ~THintForm() override;

    // The pointer rests over month window `calNo`: after a short settle the
    // popup shows the day under it, unless the pointer left the cell.
    void ShowHintForm(int calNo);
    // The tick's hide rule: 3 seconds after it appeared, once the pointer is
    // off it.
    void HideTick();
    // Hidden by the program (an editor opened): the tick leaves it alone.
    void HideByProgram();
    // Fills and sizes the popup; `picture` may be null.
    void SetContent(const QString &title, const QString &description, const QPixmap &picture, const QString &fontName);

    bool IsHintWaiting() const { return FSettle.isActive(); }
    // Runs the settle's end now, as its timer would.
    void SettleNow();
    // Opens the addresses held back after a double-click now, as their
    // timer would.
    void OpenHeldAddressesNow();
    bool HasHeldAddresses() const { return FMoreAddresses.isActive(); }

    // The tick count when the popup appeared; 0 while hidden by the program.
    std::uint32_t HintShowTime = 0;
    // The pointer where the popup last appeared: a month window takes a
    // small move away from it as the pointer resting.
    QPoint OldMousePos;

    QFrame *Panel1 = nullptr;
    QLabel *LblTitle = nullptr;
    QLabel *ImgWeather = nullptr;
    QLabel *LblDescription = nullptr;

    std::function<QPoint()> CursorPos;
    std::function<bool(const QString &address)> OpenAddress;
    // Nothing appears while the editor is open.
    std::function<bool()> EditorVisible;

signals:
    // The popup appeared with the pointer here (OldMousePos).
    void Shown(QPoint pointer);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void AfterSettle();
    void LblDescriptionDblClick();
    void OpenOne(const QString &address);

    IDaySource &FDays;
    const IMonthGeometry &FMonths;
    IClock &FClock;
    QTimer FSettle;
    int FCalNo = 0;
    QRect FCell; // in the grid's coordinates
    QTimer FMoreAddresses;
    QStringList FPendingAddresses;
    // The whole description; the label may show only its start.
    QString FDescription;
};

} // namespace veltra
