// First tab: which months the windows show and how many, the notations, the
// first weekday and the weekly holidays.
#pragma once

#include <QWidget>

class QButtonGroup;
class QComboBox;
class QLineEdit;
class QListWidget;
class QPushButton;

namespace veltra {

class TVeltraConfigForm;

class TMonthsTab : public QWidget {
public:
    TMonthsTab(TVeltraConfigForm &form, QWidget *parent);

    void LoadFromFields();
    // The month-notation list reads as examples from today's date.
    void UpdateMonthModeItems();

    QButtonGroup *RadioGroupShowMonth = nullptr;
    QLineEdit *LECalendarYear = nullptr;
    QLineEdit *LECalendarMonth = nullptr;
    QLineEdit *LECalendarMonths = nullptr;
    QPushButton *BtnOK = nullptr;
    QComboBox *ComboBoxMonthMode = nullptr;
    QButtonGroup *RadioGroupWeekDayMode = nullptr;
    QButtonGroup *RadioGroupFirstDayOfWeek = nullptr;
    QListWidget *CheckListBoxHolidayAll = nullptr;
    QListWidget *CheckListBoxHolidayNumberOf = nullptr;
    QListWidget *CheckListBoxHolidayPartOf = nullptr;

private:
    bool Quiet() const;
    void MonthsFieldEdited(bool renewExamples);
    void HolidayListChanged();

    TVeltraConfigForm &Form;
};

} // namespace veltra
