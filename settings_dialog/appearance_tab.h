// Second tab: each month's looks, for one month or all at once, shown on
// the desktop as they change.
#pragma once

#include "platform/color_math.h"
#include "settings/veltra_settings.h"

#include <QWidget>

#include <functional>
#include <vector>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QSlider;

namespace veltra {

class TColorBox;
class TVeltraConfigForm;

class TAppearanceTab : public QWidget {
public:
    TAppearanceTab(TVeltraConfigForm &form, QWidget *parent);

    void LoadFromFields();
    // Refills the seven apply-to-month lists for the months now shown.
    void FillTekiyoComboBoxes(int firstYear, int firstMonth);
    void PrepareShow();
    // The box, the size list and the size fields as "same size" now is.
    void ShowSameSize(bool sameSize);
    void BtnChangeCalendarSizeClick();
    void BtnCalendarFontClick();

    QComboBox *ComboBoxFontTekiyo = nullptr;
    QComboBox *ComboBoxDayTextColorTekiyo = nullptr;
    QComboBox *ComboBoxHolidayTextColorTekiyo = nullptr;
    QComboBox *ComboBoxCalendarBackColorTekiyo = nullptr;
    QComboBox *ComboBoxYearMonthBackColorTekiyo = nullptr;
    QComboBox *ComboBoxAlphaBlendTekiyo = nullptr;
    QComboBox *ComboBoxCalendarSizeTekiyo = nullptr;
    QComboBox *ComboBoxTextOutlineTekiyo = nullptr;
    QCheckBox *CheckBoxTextOutline = nullptr;
    QPushButton *BtnCalendarFont = nullptr;
    QLabel *LblFontName = nullptr;
    TColorBox *ColorBoxDayTextColor = nullptr;
    TColorBox *ColorBoxHolidayTextColor = nullptr;
    TColorBox *ColorBoxCalendarBackColor = nullptr;
    TColorBox *ColorBoxYearMonthBackColor = nullptr;
    QCheckBox *CheckBoxSameMonthBackColor = nullptr;
    QSlider *TrackBarAlphaBlend = nullptr;
    QCheckBox *CheckBoxSameSize = nullptr;
    QLineEdit *LECalendarWidth = nullptr;
    QLineEdit *LECalendarHeight = nullptr;
    QPushButton *BtnChangeCalendarSize = nullptr;

    // The font chooser: loaded with a font and colour, true when confirmed.
    std::function<bool(QFont &font, QColor &color)> ChooseFont;

private:
    bool Quiet() const;
    // Windows an apply-to-month list stands for; empty while nothing is chosen.
    std::vector<int> Targets(const QComboBox *list) const;
    // The window whose values a list shows: window 1 for "すべての月".
    int ShownWindow(const QComboBox *list) const;
    void TekiyoPicked(QComboBox *list);
    void ShowFontName(int calNo);
    void DayTextColorChanged(TColor c);
    void HolidayTextColorChanged(TColor c);
    void BackColorChanged(TColor c);
    void PanelColorChanged(TColor c);
    void AlphaChanged(int value);
    void SameMonthBackColorClick(bool checked);
    void TextOutlineClick(bool checked);
    void LoadTekiyoValues();
    // Month n's looks as the settings hold them.
    const TMonthLooks &MonthLooks(int n) const;
    // `change` on the looks of the months a list stands for, applied at once.
    void ApplyToMonths(const QComboBox *list, const std::function<void(TMonthLooks &)> &change);
    std::vector<QComboBox *> TekiyoLists() const;

    TVeltraConfigForm &Form;
};

} // namespace veltra
