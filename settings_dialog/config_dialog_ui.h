// The widgets of the settings dialog: menu bar, the three tabs on the right,
// the "操作方法" button and its help text. The values live in the settings
// object's fields; the widgets show them and change them when a person acts.
#pragma once

#include <QString>

class QAction;
class QLabel;
class QMenuBar;
class QPushButton;
class QTabWidget;

namespace veltra {

class TVeltraConfigForm;
class TMonthsTab;
class TAppearanceTab;
class TOptionsTab;

// Wider than the original 340 pixels: the tabs stand on the right and the
// page may need a scroll bar, and desktop fonts run wider than the original.
inline constexpr int kConfigDialogWidth = 420;
inline constexpr int kConfigDialogHeight = 450;
inline constexpr int kHelpHeight = 170;

class TConfigDialogUi {
public:
    explicit TConfigDialogUi(TVeltraConfigForm &form);

    // Puts the fields' values into the widgets without acting on them.
    void LoadFromFields();
    // Before each showing: first tab, help hidden, nothing chosen in the
    // size list, month-notation examples of today.
    void PrepareShow();
    void Button1Click();
    void FillTekiyoComboBoxes(int firstYear, int firstMonth);
    void FocusCountField();
    void FocusWeatherField();
    void SameSizeChanged(bool sameSize);
    void UseRightSideTabFont(const QString &face);

    QMenuBar *MainMenu = nullptr;
    QAction *MenuVersion = nullptr;
    QTabWidget *PageControl1 = nullptr;
    QPushButton *Button1 = nullptr;
    QLabel *LblHelp = nullptr;
    TMonthsTab *Months = nullptr;
    TAppearanceTab *Appearance = nullptr;
    TOptionsTab *Options = nullptr;

private:
    TVeltraConfigForm &Form;
};

// Texts used by the dialog that other parts may show too.
extern const char *const kHelpText;

} // namespace veltra
