#include "settings_dialog/options_tab.h"

#include "settings_dialog/config_form.h"
#include "settings_dialog/config_rules.h"
#include "platform/plain_text.h"

#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QHBoxLayout>
#include <QMimeData>
#include <QMouseEvent>
#include <QSignalBlocker>
#include <QUrl>
#include <QVBoxLayout>

namespace veltra {
namespace {

bool CarriesAddress(const QMimeData *mime)
{
    return mime && (mime->hasUrls() || mime->hasText());
}

QComboBox *LeadTimeBox(const std::vector<int> &items, QWidget *parent)
{
    auto *box = new QComboBox(parent);
    box->setEditable(true);
    box->setInsertPolicy(QComboBox::NoInsert);
    for (int m : items)
        box->addItem(QString::number(m));
    box->setToolTip(QStringLiteral("直接数値も入力できます。"));
    box->setFixedWidth(64);
    return box;
}

QLabel *Note(const QString &text, QWidget *parent)
{
    QLabel *l = NewPlainLabel(text, parent);
    l->setWordWrap(true);
    return l;
}

void ShowLeadTime(QComboBox *box, const std::vector<int> &items, int minutes)
{
    const QSignalBlocker quiet(box);
    const int i = LeadTimeItemIndex(items, minutes);
    box->setCurrentIndex(i);
    if (i < 0)
        box->setEditText(QString::number(minutes));
}

} // namespace

void TUrlDropEdit::dragEnterEvent(QDragEnterEvent *event)
{
    if (CarriesAddress(event->mimeData()))
        event->acceptProposedAction();
    else
        QLineEdit::dragEnterEvent(event);
}

void TUrlDropEdit::dragMoveEvent(QDragMoveEvent *event)
{
    if (CarriesAddress(event->mimeData()))
        event->acceptProposedAction();
    else
        QLineEdit::dragMoveEvent(event);
}

void TUrlDropEdit::dropEvent(QDropEvent *event)
{
    const QMimeData *mime = event->mimeData();
    if (!CarriesAddress(mime)) {
        QLineEdit::dropEvent(event);
        return;
    }
    // A dropped address replaces what was there rather than being inserted.
    const QString address =
        mime->hasUrls() && !mime->urls().isEmpty() ? mime->urls().first().toString() : mime->text().trimmed();
    setText(address.section(QLatin1Char('\n'), 0, 0).trimmed());
    event->acceptProposedAction();
}

TLinkLabel::TLinkLabel(QWidget *parent) : QLabel(parent)
{
    // It names the weather site as the settings file has it.
    setTextFormat(Qt::PlainText);
    QFont f = font();
    f.setBold(true);
    f.setUnderline(true);
    setFont(f);
    setCursor(Qt::PointingHandCursor);
    SetTextColor(QColor(255, 0, 255));
}

void TLinkLabel::SetTextColor(const QColor &color)
{
    QPalette p = palette();
    p.setColor(QPalette::WindowText, color);
    setPalette(p);
}

void TLinkLabel::enterEvent(QEnterEvent *event)
{
    SetTextColor(QColor(255, 255, 0));
    QLabel::enterEvent(event);
}

void TLinkLabel::leaveEvent(QEvent *event)
{
    SetTextColor(QColor(255, 0, 255));
    QLabel::leaveEvent(event);
}

void TLinkLabel::mouseReleaseEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()) && OnClick)
        OnClick();
    QLabel::mouseReleaseEvent(event);
}

TOptionsTab::TOptionsTab(TVeltraConfigForm &form, QWidget *parent) : QWidget(parent), F(form)
{
    auto *page = new QVBoxLayout(this);
    page->setContentsMargins(4, 4, 4, 4);

    CheckBoxStartUp = new QCheckBox(QStringLiteral("スタートアップに登録"), this);
    page->addWidget(CheckBoxStartUp);
    page->addSpacing(6);

    // Later the place name from the forecast page's title, of any length.
    LblWeather = new TElidedLabel(this);
    LblWeather->SetFullText(QStringLiteral("天気予報URL:"));
    page->addWidget(LblWeather);
    LEWeatherURL = new TUrlDropEdit(this);
    LEWeatherURL->setAcceptDrops(true);
    page->addWidget(LEWeatherURL);
    // The link names the site; the explanation begins with six wide blanks
    // so the link can sit over its first characters.
    auto *explain = new QWidget(this);
    Label10 = Note(
        QStringLiteral("　　　　　　で表示したい地域を表示してから上の入力欄へそのアイコンをドラッグ&ドロップするか、"
                       "そのURLを貼り付ければ今日から１０日間の天気予報が表示されます。"),
        explain);
    Label10->setTextFormat(Qt::PlainText);
    LblWeatherURL = new TLinkLabel(explain);
    auto *el = new QVBoxLayout(explain);
    el->setContentsMargins(0, 0, 0, 0);
    el->addWidget(Label10);
    LblWeatherURL->move(0, 0);
    LblWeatherURL->raise();
    page->addWidget(explain);
    page->addSpacing(6);

    CheckBoxSpeakPlan = new QCheckBox(QStringLiteral("予定・天気予報などをしゃべる"), this);
    page->addWidget(CheckBoxSpeakPlan);
    LblMsgAboutSpeak =
        Note(QStringLiteral("漢字・平仮名・片仮名と「。」「、」と数字だけで予定を書けばしゃべります。\n"
                            "時刻は [07:03] というように\"[]\"で囲って数字と\":\"で書けばしゃべります。"),
             this);
    page->addWidget(LblMsgAboutSpeak);
    page->addSpacing(6);

    auto leadLine = [&](QCheckBox *&check, QComboBox *&box, const std::vector<int> &items, const char *after) {
        auto *line = new QHBoxLayout;
        check = new QCheckBox(QStringLiteral("予定時刻の"), this);
        box = LeadTimeBox(items, this);
        line->addWidget(check);
        line->addWidget(box);
        line->addWidget(NewPlainLabel(QString::fromUtf8(after), this));
        line->addStretch();
        page->addLayout(line);
    };
    leadLine(CheckBoxAlarm, ComboBoxAlarmTime, kAlarmTimeItems, "分前にメッセージを表示する");
    leadLine(CheckBoxScheduleTenmetu, ComboBoxScheduleTenmetuTime, kTenmetuTimeItems, "分前から日付を点滅する");
    LblAboutAlarm = Note(
        QStringLiteral("予定時刻は[21:03] というように\"[]\"で囲って24時間制で数字と\":\"で書いてください。"), this);
    page->addWidget(LblAboutAlarm);
    page->addStretch();

    connect(CheckBoxStartUp, &QCheckBox::clicked, this, [this](bool checked) { CheckBoxStartUpClick(checked); });
    connect(LEWeatherURL, &QLineEdit::textChanged, this, [this](const QString &text) {
        LEWeatherURL->setToolTip(PlainToolTip(text));
        if (F.UiLoading)
            return;
        F.WeatherURL = text;
        if (F.Host().IsStart())
            return;
        F.ShowWeatherCaption(QStringLiteral("天気予報URL:"));
        F.WeatherURLChanged = true;
    });
    LblWeatherURL->OnClick = [this] { F.LblWeatherURLClick(); };
    connect(CheckBoxSpeakPlan, &QCheckBox::toggled, this, [this](bool on) {
        if (!Quiet())
            F.SpeakPlan = on;
    });
    connect(CheckBoxAlarm, &QCheckBox::toggled, this, [this](bool on) {
        if (!Quiet())
            F.IsAlarm = on;
    });
    connect(ComboBoxAlarmTime, &QComboBox::editTextChanged, this, [this](const QString &text) {
        if (!Quiet())
            F.AlarmTime = LeadTimeToWrite(text.toStdString(), DefaultOf(kScheduleAlarmTime));
    });
    connect(CheckBoxScheduleTenmetu, &QCheckBox::toggled, this, [this](bool on) {
        if (Quiet())
            return;
        F.IsTenmetu = on;
        if (!on)
            F.Host().StopBlink();
    });
    connect(ComboBoxScheduleTenmetuTime, &QComboBox::editTextChanged, this, [this](const QString &text) {
        if (Quiet())
            return;
        F.TenmetuTime = LeadTimeToWrite(text.toStdString(), DefaultOf(kScheduleTenmetuTime));
        // A running blink ends; the next one starts from the new lead time.
        if (F.IsTenmetu)
            F.Host().StopBlink();
    });
}

bool TOptionsTab::Quiet() const
{
    return F.UiLoading || F.Host().IsStart();
}

void TOptionsTab::CheckBoxStartUpClick(bool checked)
{
    if (Quiet() || !F.Autostart)
        return;
    const std::string program = RunningProgramPath(QCoreApplication::applicationFilePath().toStdString());
    if (checked) {
        const std::string path = F.Autostart->CreateShortCut(program, "ヴェルトラ");
        F.CreateShortCutOk = !path.empty();
        if (F.CreateShortCutOk) {
            F.ALinkFilePath = QString::fromStdString(path);
            F.StartUp = true;
            F.Message(QStringLiteral("スタートアップに登録しました。"));
        } else {
            F.Message(QStringLiteral("スタートアップに登録できませんでした。"));
            const QSignalBlocker quiet(CheckBoxStartUp);
            CheckBoxStartUp->setChecked(false);
            F.StartUp = false;
        }
        return;
    }
    F.StartUp = false;
    if (F.Autostart->DeleteShortCut(F.ALinkFilePath.toStdString())) {
        F.ALinkFilePath.clear();
        F.Message(QStringLiteral("スタートアップから削除しました。"));
    } else {
        F.Message(QStringLiteral("スタートアップから削除できませんでした。"));
    }
}

void TOptionsTab::LoadFromFields()
{
    const QSignalBlocker b1(CheckBoxStartUp), b2(CheckBoxSpeakPlan), b3(CheckBoxAlarm), b4(CheckBoxScheduleTenmetu),
        b5(LEWeatherURL);
    CheckBoxStartUp->setChecked(F.StartUp);
    LblWeather->SetFullText(F.WeatherCaption);
    LEWeatherURL->setText(F.WeatherURL);
    LEWeatherURL->setToolTip(PlainToolTip(F.WeatherURL));
    // The link sits over the explanation's leading blanks; a long name is
    // cut rather than run across the tab.
    const QFontMetrics fm = LblWeatherURL->fontMetrics();
    LblWeatherURL->setText(fm.elidedText(BoundedText(QString::fromStdString(F.WeatherSite.Name), 1000, 1),
                                         Qt::ElideRight, fm.horizontalAdvance(QString(12, QChar(0x3000)))));
    LblWeatherURL->adjustSize();
    CheckBoxSpeakPlan->setChecked(F.SpeakPlan);
    CheckBoxAlarm->setChecked(F.IsAlarm);
    CheckBoxScheduleTenmetu->setChecked(F.IsTenmetu);
    ShowLeadTime(ComboBoxAlarmTime, kAlarmTimeItems, F.AlarmTime);
    ShowLeadTime(ComboBoxScheduleTenmetuTime, kTenmetuTimeItems, F.TenmetuTime);
}

} // namespace veltra
