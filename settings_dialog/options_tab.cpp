/*
 * Builds the options tab and carries its values between the widgets and the form. The constructor
 * creates the widgets and connects them once; LoadFromFields fills them later without the filling
 * being taken for an edit. An edit goes into Form.Edit or a field of the form straight away.
 * Speech and alarm edits are also handed to ApplyEdit, while forecast and CalDAV edits are only
 * kept here. Choosing an office starts a short timer, the timer calls Form.LookUpJmaAreas, and
 * ShowJmaAreas takes the answer and settles the area.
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

// A null `mime` counts as carrying nothing. Text of any kind is enough, so a drag that brings only
// plain text is taken like one with URLs.
bool CarriesAddress(const QMimeData *mime)
{
    return mime && (mime->hasUrls() || mime->hasText());
}

QComboBox *LeadTimeBox(const std::vector<int> &items, QWidget *parent)
{
    auto *box = new QComboBox(parent);
    box->setEditable(true);
    // With another policy, Enter on a typed number would add it to the list, and the indexes would
    // no longer match `items`, on which ShowLeadTime relies.
    box->setInsertPolicy(QComboBox::NoInsert);
    for (int m : items)
        box->addItem(QString::number(m));
    box->setToolTip(QStringLiteral("直接数値も入力できます。"));
    box->setFixedWidth(64);
    return box;
}

// Wrapping lets a long explanation take several lines instead of setting the tab's width.
QLabel *Note(const QString &text, QWidget *parent)
{
    QLabel *l = NewPlainLabel(text, parent);
    l->setWordWrap(true);
    return l;
}

// Minutes found in `items` select their entry; other values are written into the edit field as a
// typed number would be.
void ShowLeadTime(QComboBox *box, const std::vector<int> &items, int minutes)
{
    // Both calls below change the edit text, and the editTextChanged handlers would take that for
    // an edit and store it.
    const QSignalBlocker quiet(box);
    const int i = LeadTimeItemIndex(items, minutes);
    // An index of -1 also empties the edit field, so the number has to be written after this call,
    // not before it.
    box->setCurrentIndex(i);
    if (i < 0)
        box->setEditText(QString::number(minutes));
}

} // namespace

// Qt sends the later move and drop events only to a widget that accepted the enter event. What
// carries no address keeps the line edit's own handling.
void TUrlDropEdit::dragEnterEvent(QDragEnterEvent *event)
{
    if (CarriesAddress(event->mimeData()))
        event->acceptProposedAction();
    else
        QLineEdit::dragEnterEvent(event);
}

// Qt asks again as the pointer moves, so the answer must agree with dragEnterEvent; otherwise the
// line edit's own rules would decide in the middle of a drag.
void TUrlDropEdit::dragMoveEvent(QDragMoveEvent *event)
{
    if (CarriesAddress(event->mimeData()))
        event->acceptProposedAction();
    else
        QLineEdit::dragMoveEvent(event);
}

// URLs take precedence over text, and only the first URL is used. The text is the fallback when
// the drag has no URLs or an empty list of them.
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
    // Only the first line is kept: "address\ntitle" gives "address". setText raises textChanged,
    // so the tab takes a dropped address the same way as a typed one.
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

// The palette is changed on a copy and set again, so the label's other colours stay as they were.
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
    // The click counts on release and only inside the label, so moving off it before letting go
    // cancels it. An unset OnClick is passed over. It runs before the base handler, so it must not
    // delete the label.
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()) && OnClick)
        OnClick();
    QLabel::mouseReleaseEvent(event);
}

// Every widget gets the tab or a box inside it as its parent, so Qt deletes them together with the
// tab. The connections come last: adding the first entry to a combo box changes its current index,
// which would otherwise run a handler while members are still null.
TOptionsTab::TOptionsTab(TVeltraConfigForm &form, QWidget *parent) : QWidget(parent), Form(form)
{
    auto *page = new QVBoxLayout(this);
    page->setContentsMargins(4, 4, 4, 4);

    CheckBoxStartUp = new QCheckBox(QStringLiteral("スタートアップに登録"), this);
    page->addWidget(CheckBoxStartUp);
    page->addSpacing(6);

    auto *sourceLine = new QHBoxLayout;
    sourceLine->addWidget(NewPlainLabel(QStringLiteral("天気予報の取得元:"), this));
    ComboBoxWeatherSource = new QComboBox(this);
    ComboBoxWeatherSource->addItem(QStringLiteral("気象庁"));
    // A blank entry that LoadFromFields names after the forecast site. The order is relied on:
    // index 0 means the weather service, index 1 the site.
    ComboBoxWeatherSource->addItem(QString());
    sourceLine->addWidget(ComboBoxWeatherSource);
    sourceLine->addStretch();
    page->addLayout(sourceLine);

    // This box and SiteBox hold the fields of one source each; ShowWeatherSource shows one and
    // hides the other.
    JmaBox = new QWidget(this);
    auto *jma = new QVBoxLayout(JmaBox);
    jma->setContentsMargins(0, 0, 0, 0);
    auto *placeLine = new QHBoxLayout;
    ComboBoxJmaOffice = new QComboBox(JmaBox);
    // The placeholder carries an empty code, which the rest of the tab reads as "no office". Real
    // offices therefore start at index 1, and LoadFromFields tests for an index above 0.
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
    // Kept out of the layout below so that it can lie over Label10; raise() keeps it in front. As
    // no layout sizes it, LoadFromFields must call adjustSize after each change of its text.
    LblWeatherURL = new TLinkLabel(explain);
    auto *el = new QVBoxLayout(explain);
    el->setContentsMargins(0, 0, 0, 0);
    el->addWidget(Label10);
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

    // Taking the member pointers by reference lets one lambda create the check box and list of
    // both lines. `after` is the UTF-8 text that follows the list.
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
        // The order of the entries matters: AlarmStyleOf turns an index into a style, and
        // StoredAlarmStyle gives the index to select when loading.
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

    // `clicked` is not raised by setChecked, so only the person's own click registers or removes
    // the program.
    connect(CheckBoxStartUp, &QCheckBox::clicked, this, [this](bool checked) { CheckBoxStartUpClick(checked); });
    // textChanged rather than textEdited, because a drop goes through setText and has to be
    // noticed too.
    connect(LEWeatherURL, &QLineEdit::textChanged, this, [this](const QString &text) {
        LEWeatherURL->setToolTip(PlainToolTip(text));
        if (Form.UiLoading)
            return;
        Form.WeatherURL = text;
        // During start-up the URL is taken over, but it does not count as a change and the caption
        // stays.
        if (Form.Shell().IsStart())
            return;
        Form.ShowWeatherCaption(QStringLiteral("天気予報URL:"));
        Form.WeatherURLChanged = true;
    });
    LblWeatherURL->OnClick = [this] { Form.LblWeatherURLClick(); };
    connect(ComboBoxWeatherSource, &QComboBox::currentIndexChanged, this, [this](int index) {
        if (Form.UiLoading)
            return;
        // The choice is only noted in Form.Edit and the boxes are switched; no forecast is fetched
        // here.
        Form.Edit.Forecast.Source = index == 0 ? TWeatherSource::Jma : TWeatherSource::Site;
        ShowWeatherSource();
    });
    connect(ComboBoxJmaOffice, &QComboBox::currentIndexChanged, this, [this] {
        if (!Form.UiLoading)
            JmaOfficeChosen();
    });
    // The office is read when the timer fires, not when it was started. LoadFromFields may have
    // put back another office, or none, during the wait.
    connect(FAreaDelay, &QTimer::timeout, this, [this] {
        if (Form.LookUpJmaAreas && !Form.Edit.Forecast.Place.Office.empty())
            Form.LookUpJmaAreas(QString::fromStdString(Form.Edit.Forecast.Place.Office));
    });
    // An emptied list reports index -1, which stands for no area and must not overwrite the chosen
    // one.
    connect(ComboBoxJmaArea, &QComboBox::currentIndexChanged, this, [this](int index) {
        if (Form.UiLoading || index < 0)
            return;
        Form.Edit.Forecast.Place.Area = ComboBoxJmaArea->itemData(index).toString().toStdString();
        ShowJmaPlace();
    });
    // textEdited is raised by typing but not by setText, so LoadFromFields can fill the three
    // CalDAV fields without blocking them.
    connect(LECalDavAddress, &QLineEdit::textEdited, this,
            [this](const QString &text) { Form.Edit.CalDav.Address = text.toStdString(); });
    connect(LECalDavUser, &QLineEdit::textEdited, this,
            [this](const QString &text) { Form.Edit.CalDav.User = text.toStdString(); });
    // Unlike the address and the user, the password is kept out of Form.Edit, in a field of the
    // form.
    connect(LECalDavPassword, &QLineEdit::textEdited, this,
            [this](const QString &text) { Form.CalDavPassword = text; });
    connect(CheckBoxSpeakPlan, &QCheckBox::toggled, this, [this](bool on) {
        if (!Quiet()) {
            Form.Edit.SpeakPlan = on;
            Form.ApplyEdit(kSpeechPart);
        }
    });
    connect(CheckBoxAlarm, &QCheckBox::toggled, this, [this](bool on) {
        if (!Quiet()) {
            Form.Edit.Alarms.Alarm = on;
            Form.ApplyEdit(kAlarmsPart);
        }
    });
    // Raised for each keystroke and also when an entry is picked. Typing 15 into an empty field
    // thus applies the result for "1" first and then the one for "15".
    connect(ComboBoxAlarmTime, &QComboBox::editTextChanged, this, [this](const QString &text) {
        if (!Quiet()) {
            Form.Edit.Alarms.AlarmLead = LeadTimeToWrite(text.toStdString(), DefaultOf(kScheduleAlarmTime));
            Form.ApplyEdit(kAlarmsPart);
        }
    });
    connect(ComboBoxAlarmStyle, &QComboBox::currentIndexChanged, this, [this](int index) {
        if (!Quiet() && index >= 0) {
            Form.Edit.Alarms.Style = AlarmStyleOf(index);
            Form.ApplyEdit(kAlarmsPart);
        }
    });
    connect(CheckBoxScheduleTenmetu, &QCheckBox::toggled, this, [this](bool on) {
        if (Quiet())
            return;
        Form.Edit.Alarms.Blink = on;
        // A running blink ends when the alarms follow this.
        Form.ApplyEdit(kAlarmsPart);
    });
    connect(ComboBoxScheduleTenmetuTime, &QComboBox::editTextChanged, this, [this](const QString &text) {
        if (Quiet())
            return;
        Form.Edit.Alarms.BlinkLead = LeadTimeToWrite(text.toStdString(), DefaultOf(kScheduleTenmetuTime));
        // A running blink ends when the alarms follow this; the next one
        // starts from the new lead time.
        Form.ApplyEdit(kAlarmsPart);
    });
}

// True while the widgets are being filled or the program is starting, when a change does not come
// from the person. The source, office and area lists test only UiLoading, so they also take a
// change during start-up.
bool TOptionsTab::Quiet() const
{
    return Form.UiLoading || Form.Shell().IsStart();
}

// Without an Autostart object a click changes nothing but the tick itself. Otherwise the outcome
// is told in a message either way.
void TOptionsTab::CheckBoxStartUpClick(bool checked)
{
    if (Quiet() || !Form.Autostart)
        return;
    const std::string program = RunningProgramPath(QCoreApplication::applicationFilePath().toStdString());
    if (checked) {
        // An empty path is how a failed registration is recognised; a path that is not empty is
        // kept, as the removal below needs it.
        const std::string path = Form.Autostart->CreateShortCut(program, "ヴェルトラ");
        Form.CreateShortCutOk = !path.empty();
        if (Form.CreateShortCutOk) {
            Form.ALinkFilePath = QString::fromStdString(path);
            Form.StartUp = true;
            Form.Message(QStringLiteral("スタートアップに登録しました。"));
        } else {
            Form.Message(QStringLiteral("スタートアップに登録できませんでした。"));
            // The click has already set the tick, so after a failure it is taken back to match
            // StartUp.
            const QSignalBlocker quiet(CheckBoxStartUp);
            CheckBoxStartUp->setChecked(false);
            Form.StartUp = false;
        }
        return;
    }
    Form.StartUp = false;
    // The path is forgotten only once the removal has succeeded.
    if (Form.Autostart->DeleteShortCut(Form.ALinkFilePath.toStdString())) {
        Form.ALinkFilePath.clear();
        Form.Message(QStringLiteral("スタートアップから削除しました。"));
    } else {
        Form.Message(QStringLiteral("スタートアップから削除できませんでした。"));
    }
}

// Reads the source from Form.Edit, so callers must have set it there first.
void TOptionsTab::ShowWeatherSource()
{
    const bool jma = Form.Edit.Forecast.Source == TWeatherSource::Jma;
    JmaBox->setVisible(jma);
    SiteBox->setVisible(!jma);
}

// Area codes belong to one office, so the old area is dropped at once, and the list stays empty
// and disabled until ShowJmaAreas fills it.
void TOptionsTab::JmaOfficeChosen()
{
    Form.Edit.Forecast.Place.Office = ComboBoxJmaOffice->currentData().toString().toStdString();
    Form.Edit.Forecast.Place.Area.clear();
    {
        const QSignalBlocker quiet(ComboBoxJmaArea);
        ComboBoxJmaArea->clear();
    }
    ComboBoxJmaArea->setEnabled(false);
    ShowJmaPlace(QStringLiteral("（地域を取得中…）"));
    // Starting a running timer begins its wait anew, so an earlier choice still waiting is never
    // asked for. Going back to the placeholder cancels the wait altogether.
    if (Form.Edit.Forecast.Place.Office.empty())
        FAreaDelay->stop();
    else
        FAreaDelay->start();
}

// Keeps the area in Form.Edit if the office has it and otherwise takes the first. If the stored
// code is the third of five, `chosen` becomes 2; with an empty or unknown code it stays 0.
void TOptionsTab::ShowJmaAreas(const QString &office, const std::vector<TJmaArea> &areas)
{
    if (office.toStdString() != Form.Edit.Forecast.Place.Office)
        return;
    {
        const QSignalBlocker quiet(ComboBoxJmaArea);
        ComboBoxJmaArea->clear();
        int chosen = 0;
        for (const TJmaArea &area : areas) {
            // Taken before addItem, the count is the index this area is about to get.
            if (area.Code == Form.Edit.Forecast.Place.Area)
                chosen = ComboBoxJmaArea->count();
            ComboBoxJmaArea->addItem(QString::fromStdString(area.Name), QString::fromStdString(area.Code));
        }
        ComboBoxJmaArea->setCurrentIndex(areas.empty() ? -1 : chosen);
    }
    ComboBoxJmaArea->setEnabled(!areas.empty());
    // The list's handler was blocked, so the area is written here. With no areas the one in
    // Form.Edit is left alone, so a failed look-up does not erase a stored area.
    if (!areas.empty())
        Form.Edit.Forecast.Place.Area = ComboBoxJmaArea->currentData().toString().toStdString();
    ShowJmaPlace(areas.empty() ? QStringLiteral("（地域を取得できません）") : QString());
}

// `note` is added after the caption, but it is dropped while no office is chosen, since the
// request to choose one takes its place.
void TOptionsTab::ShowJmaPlace(const QString &note)
{
    const std::string &office = Form.Edit.Forecast.Place.Office;
    if (office.empty()) {
        LblJmaPlace->setText(QStringLiteral("天気予報: 地方と地域を選んでください"));
        return;
    }
    // Form.Edit holds only the area's code, and the caption needs its name, so the name is read
    // from the list. It is empty until the areas have arrived.
    const std::string area = ComboBoxJmaArea->count() > 0 ? ComboBoxJmaArea->currentText().toStdString() : "";
    LblJmaPlace->setText(QString::fromStdString(JmaPlaceCaption(office, area)) + note);
}

void TOptionsTab::LoadFromFields()
{
    // These blockers last to the end of the method, so none of the calls below is taken for an
    // edit.
    const QSignalBlocker b1(CheckBoxStartUp), b2(CheckBoxSpeakPlan), b3(CheckBoxAlarm), b4(CheckBoxScheduleTenmetu),
        b5(LEWeatherURL);
    CheckBoxStartUp->setChecked(Form.StartUp);
    LblWeather->SetFullText(Form.WeatherCaption);
    LEWeatherURL->setText(Form.WeatherURL);
    // The handler that normally sets the tool tip is blocked here, so it is set by hand.
    LEWeatherURL->setToolTip(PlainToolTip(Form.WeatherURL));
    // The link sits over the explanation's leading blanks; a long name is
    // cut rather than run across the tab.
    const QFontMetrics fm = LblWeatherURL->fontMetrics();
    LblWeatherURL->setText(fm.elidedText(BoundedText(QString::fromStdString(Form.WeatherSite().Name), 1000, 1),
                                         Qt::ElideRight, fm.horizontalAdvance(QString(12, QChar(0x3000)))));
    LblWeatherURL->adjustSize();
    const TAlarmSettings &alarms = Form.Edit.Alarms;
    CheckBoxSpeakPlan->setChecked(Form.Edit.SpeakPlan);
    CheckBoxAlarm->setChecked(alarms.Alarm);
    CheckBoxScheduleTenmetu->setChecked(alarms.Blink);
    ShowLeadTime(ComboBoxAlarmTime, kAlarmTimeItems, alarms.AlarmLead);
    ShowLeadTime(ComboBoxScheduleTenmetuTime, kTenmetuTimeItems, alarms.BlinkLead);
    {
        const QSignalBlocker b(ComboBoxAlarmStyle);
        ComboBoxAlarmStyle->setCurrentIndex(StoredAlarmStyle(alarms.Style));
    }
    // What the dialog last closed with; an edit not closed with is dropped.
    Form.Edit.CalDav = Form.Store().Current().CalDav;
    LECalDavAddress->setText(QString::fromStdString(Form.Edit.CalDav.Address));
    LECalDavUser->setText(QString::fromStdString(Form.Edit.CalDav.User));
    LECalDavPassword->clear();
    // Clearing the field raises no textEdited, so a password typed earlier would stay in the form
    // without this.
    Form.CalDavPassword.clear();

    // Set before the widgets, because ShowWeatherSource and ShowJmaPlace below read Form.Edit.
    Form.Edit.Forecast.Source = Form.WeatherSource();
    Form.Edit.Forecast.Place = Form.JmaPlace();
    // Unblocked, selecting the office could run JmaOfficeChosen, which would clear the area just
    // loaded.
    const QSignalBlocker b6(ComboBoxWeatherSource), b7(ComboBoxJmaOffice), b8(ComboBoxJmaArea);
    ComboBoxWeatherSource->setItemText(1, QString::fromStdString(Form.WeatherSite().Name));
    ComboBoxWeatherSource->setCurrentIndex(Form.WeatherSource() == TWeatherSource::Jma ? 0 : 1);
    ShowWeatherSource();
    // An empty or unknown code gives 0 or -1; both show the placeholder and start no look-up.
    const int office = ComboBoxJmaOffice->findData(QString::fromStdString(Form.JmaPlace().Office));
    ComboBoxJmaOffice->setCurrentIndex(office < 0 ? 0 : office);
    ComboBoxJmaArea->clear();
    ComboBoxJmaArea->setEnabled(false);
    ShowJmaPlace(office > 0 ? QStringLiteral("（地域を取得中…）") : QString());
    // The look-up comes last, so that an answer given at once is not overwritten by the waiting
    // note. There is only one office to ask for, so the timer is not needed.
    if (office > 0 && Form.LookUpJmaAreas)
        Form.LookUpJmaAreas(QString::fromStdString(Form.JmaPlace().Office));
}

} // namespace veltra
