// Third tab: starting at log-in, the weather address, speech, and the alarm
// and blink lead times.
#pragma once

#include "settings/jma_place.h"
#include "platform/plain_text.h"

#include <QLabel>
#include <QLineEdit>
#include <QWidget>

#include <functional>
#include <vector>

class QCheckBox;
class QComboBox;
class QTimer;

namespace veltra {

class TVeltraConfigForm;

// The address field: an address dragged from a browser replaces its text.
class TUrlDropEdit : public QLineEdit {
public:
    explicit TUrlDropEdit(QWidget *parent) : QLineEdit(parent) {}

protected:
    void dragEnterEvent(QDragEnterEvent *event) override;
    void dragMoveEvent(QDragMoveEvent *event) override;
    void dropEvent(QDropEvent *event) override;
};

// Bold, underlined, fuchsia; yellow while the pointer is over it.
class TLinkLabel : public QLabel {
public:
    explicit TLinkLabel(QWidget *parent);
    std::function<void()> OnClick;

protected:
    void enterEvent(QEnterEvent *event) override;
    void leaveEvent(QEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    void SetTextColor(const QColor &color);
};

class TOptionsTab : public QWidget {
public:
    TOptionsTab(TVeltraConfigForm &form, QWidget *parent);

    void LoadFromFields();
    void CheckBoxStartUpClick(bool checked);

    QCheckBox *CheckBoxStartUp = nullptr;
    TElidedLabel *LblWeather = nullptr;
    TUrlDropEdit *LEWeatherURL = nullptr;
    TLinkLabel *LblWeatherURL = nullptr;
    QLabel *Label10 = nullptr;
    QCheckBox *CheckBoxSpeakPlan = nullptr;
    QLabel *LblMsgAboutSpeak = nullptr;
    QCheckBox *CheckBoxAlarm = nullptr;
    QComboBox *ComboBoxAlarmTime = nullptr;
    QCheckBox *CheckBoxScheduleTenmetu = nullptr;
    QComboBox *ComboBoxScheduleTenmetuTime = nullptr;
    QLabel *LblAboutAlarm = nullptr;
    // The forecast's source; for the weather service its office, then an
    // area of the office, the place they make and the service's credit.
    QComboBox *ComboBoxWeatherSource = nullptr;
    QWidget *JmaBox = nullptr;
    QWidget *SiteBox = nullptr;
    QComboBox *ComboBoxJmaOffice = nullptr;
    QComboBox *ComboBoxJmaArea = nullptr;
    QLabel *LblJmaPlace = nullptr;
    QLabel *LblJmaCredit = nullptr;
    // Alarms as the message box, the desktop's notification or both.
    QComboBox *ComboBoxAlarmStyle = nullptr;
    // CalDAV sync of the schedules; the password field never shows a stored
    // password.
    QLineEdit *LECalDavAddress = nullptr;
    QLineEdit *LECalDavUser = nullptr;
    QLineEdit *LECalDavPassword = nullptr;
    // The areas of `office` arrived; ignored when another office is chosen by now.
    void ShowJmaAreas(const QString &office, const std::vector<TJmaArea> &areas);

private:
    bool Quiet() const;
    void ShowWeatherSource();
    void JmaOfficeChosen();
    void ShowJmaPlace(const QString &note = {});
    QTimer *FAreaDelay = nullptr;

    TVeltraConfigForm &Form;
};

} // namespace veltra
