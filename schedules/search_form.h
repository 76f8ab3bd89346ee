// The schedule search: lines holding every word typed, with their dates.
#pragma once

#include "schedules/schedule_search.h"

#include <QDialog>

#include <functional>
#include <vector>

class QButtonGroup;
class QGroupBox;
class QLineEdit;
class QPushButton;
class QTableWidget;

namespace veltra {

class IClock;
class IDaySource;
class IMonthChoice;
class IMonthGeometry;

class TSearchScheduleForm : public QDialog {
    Q_OBJECT
public:
    TSearchScheduleForm(const IDaySource &days, const IMonthGeometry &months, IMonthChoice &choice, IClock &clock);

    // Shows the window in the middle of the screen; the last results stay.
    void ShowCentred();
    void BtnSearchClick();
    void RadioGroupSortModeClick();

    QLineEdit *LESearchText = nullptr;
    QPushButton *BtnSearch = nullptr;
    QGroupBox *RadioGroupSortMode = nullptr;
    QButtonGroup *SortButtons = nullptr;
    QTableWidget *StringGridSearchResult = nullptr;

    const std::vector<TSearchHit> &Hits() const { return FHits; }

signals:
    // A hit was chosen: its day goes to the editor, over the month window
    // `calNo` (0 for none).
    void HitOpened(int calNo, veltra::TDateTime date, bool yearly);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void FillGrid();
    void OpenHit(int row);

    const IDaySource &FDays;
    const IMonthGeometry &FMonths;
    IMonthChoice &FChoice;
    IClock &FClock;
    std::vector<TSearchHit> FHits;
};

} // namespace veltra
