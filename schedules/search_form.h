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

class IScheduleHost;

class TSearchScheduleForm : public QDialog {
    Q_OBJECT
public:
    explicit TSearchScheduleForm(IScheduleHost &host);

    // Shows the window in the middle of the screen; the last results stay.
    void Open();
    void BtnSearchClick();
    void RadioGroupSortModeClick();

    QLineEdit *LESearchText = nullptr;
    QPushButton *BtnSearch = nullptr;
    QGroupBox *RadioGroupSortMode = nullptr;
    QButtonGroup *SortButtons = nullptr;
    QTableWidget *StringGridSearchResult = nullptr;

    const std::vector<TSearchHit> &Hits() const { return FHits; }

    // Opens a hit's day in the editor, over the month window `calNo` (0 for
    // none).
    std::function<void(int calNo, TDateTime date, bool yearly)> OpenScheduleEditor;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void FillGrid();
    void OpenHit(int row);

    IScheduleHost &FHost;
    std::vector<TSearchHit> FHits;
};

} // namespace veltra
