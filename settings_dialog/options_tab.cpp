/*
 * Builds the options page and carries edits into the form's fields as they are made.
 * LoadFromFields fills the widgets without setting off the handlers, and the handlers then write
 * back, many of them only while Quiet is false. The weather source and place are edited in
 * separate copies, EditedWeatherSource and EditedJmaPlace, taken afresh at each load. Choosing an
 * office starts a short timer, whose end asks for that office's areas through LookUpJmaAreas;
 * ShowJmaAreas fills the area list, provided the office is still the chosen one.
 */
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
#include <QTimer>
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
    // By default an editable combo box adds typed text to its list on Enter. NoInsert keeps the
    // rows equal to `items`, which the row numbers from LeadTimeItemIndex depend on.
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

// A time in the list selects its row, so 15 picks row 2 of the alarm list. A time such as 7 has no
// row: the selection is cleared, which empties the edit field, and "7" is then put there. Signals
// are blocked so that showing a time does not send it back through LeadTimeToWrite.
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

// Qt asks again while the drag moves, so the test of dragEnterEvent is repeated here; otherwise
// the line edit's own rule would decide.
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
    // Only the first line is kept, so "a\nb" gives "a". setText emits textChanged, and a drop
    // therefore reaches the form through the same handler as typing.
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
    // Letting go outside the label cancels the click, as with a button. A label whose OnClick is
    // unset ignores clicks.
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

    auto *sourceLine = new QHBoxLayout;
    sourceLine->addWidget(NewPlainLabel(QStringLiteral("天気予報の取得元:"), this));
    ComboBoxWeatherSource = new QComboBox(this);
    // Row 0 is the weather service and row 1 the site; the handler below and LoadFromFields depend
    // on this order. The blank text of row 1 is replaced by the site's name at each load.
    ComboBoxWeatherSource->addItem(QStringLiteral("気象庁"));
    ComboBoxWeatherSource->addItem(QString());
    sourceLine->addWidget(ComboBoxWeatherSource);
    sourceLine->addStretch();
    page->addLayout(sourceLine);

    JmaBox = new QWidget(this);
    auto *jma = new QVBoxLayout(JmaBox);
    jma->setContentsMargins(0, 0, 0, 0);
    auto *placeLine = new QHBoxLayout;
    ComboBoxJmaOffice = new QComboBox(JmaBox);
    // Row 0 carries an empty code and means nothing is chosen, so the offices start at row 1;
    // LoadFromFields tests for that.
    ComboBoxJmaOffice->addItem(QStringLiteral("（地方を選択）"), QString());
    for (const TJmaOffice &office : JmaOffices())
        ComboBoxJmaOffice->addItem(QString::fromUtf8(office.Name.data(), static_cast<qsizetype>(office.Name.size())),
                                   QString::fromUtf8(office.Code.data(), static_cast<qsizetype>(office.Code.size())));
    ComboBoxJmaOffice->setMaxVisibleItems(20);
    // The longest office names would push the area list out of the tab.
    ComboBoxJmaOffice->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    ComboBoxJmaOffice->setMinimumContentsLength(9);
    ComboBoxJmaArea = new QComboBox(JmaBox);
    ComboBoxJmaArea->setMinimumContentsLength(10);
    // Alt+P and Alt+A reach the lists from anywhere in the tab.
    auto *officeLabel = NewPlainLabel(QStringLiteral("地方(&P):"), JmaBox);
    officeLabel->setBuddy(ComboBoxJmaOffice);
    auto *areaLabel = NewPlainLabel(QStringLiteral("地域(&A):"), JmaBox);
    areaLabel->setBuddy(ComboBoxJmaArea);
    placeLine->addWidget(officeLabel);
    placeLine->addWidget(ComboBoxJmaOffice);
    placeLine->addWidget(areaLabel);
    placeLine->addWidget(ComboBoxJmaArea);
    placeLine->addStretch();
    jma->addLayout(placeLine);
    LblJmaPlace = NewPlainLabel(QString(), JmaBox);
    // Area names come from the downloaded document.
    LblJmaPlace->setTextFormat(Qt::PlainText);
    jma->addWidget(LblJmaPlace);
    LblJmaCredit = NewPlainLabel(QStringLiteral("出典：気象庁"), JmaBox);
    jma->addWidget(LblJmaCredit);
    page->addWidget(JmaBox);
    FAreaDelay = new QTimer(this);
    FAreaDelay->setSingleShot(true);
    // Stepping through the offices with the arrow keys asks only for the
    // one the person stops at.
    FAreaDelay->setInterval(300);

    SiteBox = new QWidget(this);
    auto *site = new QVBoxLayout(SiteBox);
    site->setContentsMargins(0, 0, 0, 0);
    // Later the place name from the forecast page's title, of any length.
    LblWeather = new TElidedLabel(SiteBox);
    LblWeather->SetFullText(QStringLiteral("天気予報URL:"));
    site->addWidget(LblWeather);
    LEWeatherURL = new TUrlDropEdit(SiteBox);
    LEWeatherURL->setAcceptDrops(true);
    site->addWidget(LEWeatherURL);
    // The link names the site; the explanation begins with six wide blanks
    // so the link can sit over its first characters.
    auto *explain = new QWidget(SiteBox);
    Label10 = Note(
        QStringLiteral("　　　　　　で表示したい地域を表示してから上の入力欄へそのアイコンをドラッグ&ドロップするか、"
                       "そのURLを貼り付ければ今日から１０日間の天気予報が表示されます。"),
        explain);
    Label10->setTextFormat(Qt::PlainText);
    LblWeatherURL = new TLinkLabel(explain);
    auto *el = new QVBoxLayout(explain);
    el->setContentsMargins(0, 0, 0, 0);
    el->addWidget(Label10);
    // The link is in no layout, so it needs a position of its own, and raise() puts it in front of
    // the explanation, where the mouse can reach it.
    LblWeatherURL->move(0, 0);
    LblWeatherURL->raise();
    site->addWidget(explain);
    page->addWidget(SiteBox);
    page->addSpacing(6);

    CheckBoxSpeakPlan = new QCheckBox(QStringLiteral("予定・天気予報などをしゃべる"), this);
    page->addWidget(CheckBoxSpeakPlan);
    LblMsgAboutSpeak =
        Note(QStringLiteral("漢字・平仮名・片仮名と「。」「、」と数字だけで予定を書けばしゃべります。\n"
                            "時刻は [07:03] というように\"[]\"で囲って数字と\":\"で書けばしゃべります。"),
             this);
    page->addWidget(LblMsgAboutSpeak);
    page->addSpacing(6);

    // The references to the member pointers let each call build a line and also fill the members,
    // which must be set before the connects below use them.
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
    {
        auto *line = new QHBoxLayout;
        ComboBoxAlarmStyle = new QComboBox(this);
        // The row number is the AlarmStyle value: AlarmStyleWrites stores 1 and 2 and drops the
        // key for 0.
        ComboBoxAlarmStyle->addItems(
            {QStringLiteral("メッセージ"), QStringLiteral("デスクトップの通知"), QStringLiteral("メッセージと通知")});
        line->addWidget(NewPlainLabel(QStringLiteral("予定時刻の知らせ方:"), this));
        line->addWidget(ComboBoxAlarmStyle);
        line->addStretch();
        page->addLayout(line);
    }
    page->addSpacing(6);

    page->addWidget(
        NewPlainLabel(QStringLiteral("予定の同期 (CalDAV カレンダーのURL・ユーザー名・パスワード):"), this));
    LECalDavAddress = new QLineEdit(this);
    LECalDavAddress->setPlaceholderText(QStringLiteral("https://example.org/calendars/user/calendar/"));
    page->addWidget(LECalDavAddress);
    auto *accountLine = new QHBoxLayout;
    LECalDavUser = new QLineEdit(this);
    LECalDavUser->setPlaceholderText(QStringLiteral("ユーザー名"));
    LECalDavPassword = new QLineEdit(this);
    LECalDavPassword->setEchoMode(QLineEdit::Password);
    LECalDavPassword->setPlaceholderText(QStringLiteral("パスワード (変えないときは空欄)"));
    // The hint says what an empty field means; it must not lose its end.
    LECalDavPassword->setMinimumWidth(
        LECalDavPassword->fontMetrics().horizontalAdvance(LECalDavPassword->placeholderText()) + 2 * 2 + 4);
    accountLine->addWidget(LECalDavUser);
    accountLine->addWidget(LECalDavPassword);
    page->addLayout(accountLine);
    page->addStretch();

    connect(CheckBoxStartUp, &QCheckBox::clicked, this, [this](bool checked) { CheckBoxStartUpClick(checked); });
    // The checks come in stages: while loading nothing is stored, during start the text is stored
    // but not marked as changed, and later edits also reset the caption and set WeatherURLChanged.
    // textChanged, unlike textEdited, also reports the text that a drop sets.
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
    connect(ComboBoxWeatherSource, &QComboBox::currentIndexChanged, this, [this](int index) {
        if (F.UiLoading)
            return;
        // Only the edited copy changes here. WeatherSource itself stays, so another LoadFromFields
        // shows the form's own value again.
        F.EditedWeatherSource = index == 0 ? TWeatherSource::Jma : TWeatherSource::Site;
        ShowWeatherSource();
    });
    connect(ComboBoxJmaOffice, &QComboBox::currentIndexChanged, this, [this] {
        if (!F.UiLoading)
            JmaOfficeChosen();
    });
    // The office is read when the timer ends, not when it was started, so the request is for the
    // latest choice.
    connect(FAreaDelay, &QTimer::timeout, this, [this] {
        if (F.LookUpJmaAreas && !F.EditedJmaPlace.Office.empty())
            F.LookUpJmaAreas(QString::fromStdString(F.EditedJmaPlace.Office));
    });
    connect(ComboBoxJmaArea, &QComboBox::currentIndexChanged, this, [this](int index) {
        if (F.UiLoading || index < 0)
            return;
        F.EditedJmaPlace.Area = ComboBoxJmaArea->itemData(index).toString().toStdString();
        ShowJmaPlace();
    });
    // textEdited reports a person's edits but not setText or clear, so loading these three fields
    // needs neither a blocker nor a Quiet test.
    connect(LECalDavAddress, &QLineEdit::textEdited, this, [this](const QString &text) { F.CalDavAddress = text; });
    connect(LECalDavUser, &QLineEdit::textEdited, this, [this](const QString &text) { F.CalDavUser = text; });
    connect(LECalDavPassword, &QLineEdit::textEdited, this, [this](const QString &text) { F.CalDavPassword = text; });
    connect(CheckBoxSpeakPlan, &QCheckBox::toggled, this, [this](bool on) {
        if (!Quiet())
            F.SpeakPlan = on;
    });
    connect(CheckBoxAlarm, &QCheckBox::toggled, this, [this](bool on) {
        if (!Quiet())
            F.IsAlarm = on;
    });
    // This runs at each keystroke and also when a row is picked, since that changes the edit text.
    // An emptied field or "0" gives the default for the moment, while the box keeps what was
    // typed.
    connect(ComboBoxAlarmTime, &QComboBox::editTextChanged, this, [this](const QString &text) {
        if (!Quiet())
            F.AlarmTime = LeadTimeToWrite(text.toStdString(), DefaultOf(kScheduleAlarmTime));
    });
    connect(ComboBoxAlarmStyle, &QComboBox::currentIndexChanged, this, [this](int index) {
        if (!Quiet() && index >= 0)
            F.AlarmStyle = index;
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

// The weather source, office and area handlers test UiLoading alone, so they also work during
// start.
bool TOptionsTab::Quiet() const
{
    return F.UiLoading || F.Host().IsStart();
}

// Connected to clicked, which setChecked does not emit, so showing the state at load neither
// creates nor removes a shortcut. A successful registration keeps the returned path, because
// DeleteShortCut needs it later.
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
        // The path is forgotten only once the shortcut is gone; after a failure it is still there
        // for another attempt.
        F.ALinkFilePath.clear();
        F.Message(QStringLiteral("スタートアップから削除しました。"));
    } else {
        F.Message(QStringLiteral("スタートアップから削除できませんでした。"));
    }
}

// Only visibility changes, so entries in the hidden half keep their values and are there again
// when the source is switched back.
void TOptionsTab::ShowWeatherSource()
{
    const bool jma = F.EditedWeatherSource == TWeatherSource::Jma;
    JmaBox->setVisible(jma);
    SiteBox->setVisible(!jma);
}

void TOptionsTab::JmaOfficeChosen()
{
    F.EditedJmaPlace.Office = ComboBoxJmaOffice->currentData().toString().toStdString();
    // An area code belongs to its office, so the old one is dropped together with the list, which
    // stays disabled until ShowJmaAreas brings new areas.
    F.EditedJmaPlace.Area.clear();
    {
        const QSignalBlocker quiet(ComboBoxJmaArea);
        ComboBoxJmaArea->clear();
    }
    ComboBoxJmaArea->setEnabled(false);
    ShowJmaPlace(QStringLiteral("（地域を取得中…）"));
    // Starting a running timer begins the wait again, so only the last of several quick choices is
    // looked up. The empty first row cancels a lookup still waiting.
    if (F.EditedJmaPlace.Office.empty())
        FAreaDelay->stop();
    else
        FAreaDelay->start();
}

void TOptionsTab::ShowJmaAreas(const QString &office, const std::vector<TJmaArea> &areas)
{
    // An answer can come after another office was picked: if A was asked for and B is now chosen,
    // A's areas are dropped here rather than listed under B.
    if (office.toStdString() != F.EditedJmaPlace.Office)
        return;
    {
        // The first addItem on an empty combo box selects row 0 and emits currentIndexChanged.
        // Unblocked, the handler would put the first area's code into EditedJmaPlace.Area before
        // the loop reached the stored one: with the second area stored, its comparison would then
        // fail and row 0 would stay chosen.
        const QSignalBlocker quiet(ComboBoxJmaArea);
        ComboBoxJmaArea->clear();
        int chosen = 0;
        for (const TJmaArea &area : areas) {
            // count() before addItem is the row this area is about to get. Without a match, row 0
            // is chosen.
            if (area.Code == F.EditedJmaPlace.Area)
                chosen = ComboBoxJmaArea->count();
            ComboBoxJmaArea->addItem(QString::fromStdString(area.Name), QString::fromStdString(area.Code));
        }
        ComboBoxJmaArea->setCurrentIndex(areas.empty() ? -1 : chosen);
    }
    ComboBoxJmaArea->setEnabled(!areas.empty());
    // The field takes the code of the row now shown, so an unknown or empty code becomes the first
    // area's. With no areas it is left alone, and a failed lookup does not lose the area that was
    // set.
    if (!areas.empty())
        F.EditedJmaPlace.Area = ComboBoxJmaArea->currentData().toString().toStdString();
    ShowJmaPlace(areas.empty() ? QStringLiteral("（地域を取得できません）") : QString());
}

void TOptionsTab::ShowJmaPlace(const QString &note)
{
    const std::string &office = F.EditedJmaPlace.Office;
    if (office.empty()) {
        LblJmaPlace->setText(QStringLiteral("天気予報: 地方と地域を選んでください"));
        return;
    }
    const std::string area = ComboBoxJmaArea->count() > 0 ? ComboBoxJmaArea->currentText().toStdString() : "";
    LblJmaPlace->setText(QString::fromStdString(JmaPlaceCaption(office, area)) + note);
}

void TOptionsTab::LoadFromFields()
{
    // setChecked and setText can emit the same signals as a person's edit. With the link edit
    // blocked its handler does not renew the tooltip either, so that is done by hand below.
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
    {
        const QSignalBlocker b(ComboBoxAlarmStyle);
        ComboBoxAlarmStyle->setCurrentIndex(F.AlarmStyle);
    }
    LECalDavAddress->setText(F.CalDavAddress);
    LECalDavUser->setText(F.CalDavUser);
    // No password is ever filled in. The field and the form's copy are emptied together, because
    // clear() does not emit textEdited and text typed earlier would otherwise stay in the form.
    LECalDavPassword->clear();
    F.CalDavPassword.clear();

    // The copies are taken before the lists are set, since ShowWeatherSource and ShowJmaPlace read
    // the copies.
    F.EditedWeatherSource = F.WeatherSource;
    F.EditedJmaPlace = F.JmaPlace;
    // Selecting the office would otherwise run JmaOfficeChosen, which clears the area just copied,
    // and ShowJmaAreas would have no code left to look for.
    const QSignalBlocker b6(ComboBoxWeatherSource), b7(ComboBoxJmaOffice), b8(ComboBoxJmaArea);
    ComboBoxWeatherSource->setItemText(1, QString::fromStdString(F.WeatherSite.Name));
    ComboBoxWeatherSource->setCurrentIndex(F.WeatherSource == TWeatherSource::Jma ? 0 : 1);
    ShowWeatherSource();
    // findData gives -1 for a code that is not listed; that and row 0 both show the first row and
    // start no lookup. A listed office is looked up at once, without the timer's delay.
    const int office = ComboBoxJmaOffice->findData(QString::fromStdString(F.JmaPlace.Office));
    ComboBoxJmaOffice->setCurrentIndex(office < 0 ? 0 : office);
    ComboBoxJmaArea->clear();
    ComboBoxJmaArea->setEnabled(false);
    ShowJmaPlace(office > 0 ? QStringLiteral("（地域を取得中…）") : QString());
    if (office > 0 && F.LookUpJmaAreas)
        F.LookUpJmaAreas(QString::fromStdString(F.JmaPlace.Office));
}

} // namespace veltra
