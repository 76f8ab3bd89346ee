#include "settings_dialog/config_dialog_ui.h"
#include "platform/plain_text.h"

#include "settings_dialog/appearance_tab.h"
#include "settings_dialog/config_form.h"
#include "settings_dialog/months_tab.h"
#include "settings_dialog/options_tab.h"

#include <QAction>
#include <QLabel>
#include <QMenuBar>
#include <QPushButton>
#include <QScrollArea>
#include <QTabBar>
#include <QTabWidget>
#include <QVBoxLayout>

#include <algorithm>

namespace veltra {

const char *const kHelpText = "[カレンダーのサイズ変更]\n"
                              "　設定画面を閉じて月の部分をクリックしてからマウスホイールを回転\n"
                              "　[X]キーを押しながら回転すると横サイズ変更\n"
                              "　[Y]キーを押しながら回転すると縦サイズ変更\n"
                              "　または[フォント・文字色他]タブの[カレンダーサイズ]欄に数値を入力\n"
                              "[カレンダーの移動]\n"
                              "　月の部分をドラッグ\n"
                              "[予定の登録]\n"
                              "　設定画面を閉じて日にちをクリック\n"
                              "　[Shift]キーを押しながらクリックすれば毎年の予定を登録できます";

namespace {

// A tab's page scrolls rather than clips when a large desktop font makes it
// taller than the fixed dialog.
QScrollArea *Scrolled(QWidget *page)
{
    auto *area = new QScrollArea;
    area->setWidget(page);
    area->setWidgetResizable(true);
    area->setFrameShape(QFrame::NoFrame);
    area->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    return area;
}

} // namespace

TConfigDialogUi::TConfigDialogUi(TVeltraConfigForm &form) : Form(form)
{
    auto *layout = new QVBoxLayout(&Form);
    layout->setContentsMargins(4, 4, 4, 4);
    layout->setSpacing(4);

    MainMenu = new QMenuBar(&Form);
    QAction *help = MainMenu->addAction(QStringLiteral("使い方(&H)"));
    QAction *version = MainMenu->addAction(QStringLiteral("バージョン情報(&V)"));
    layout->setMenuBar(MainMenu);
    // The same guide and message as the popup menu's help.
    QObject::connect(help, &QAction::triggered, &Form, [this] { Form.Shell().OpenHelp(); });
    QObject::connect(version, &QAction::triggered, &Form, [this] {
        if (Form.Shell().HasVersion())
            Form.Shell().OpenVersion();
    });
    MenuVersion = version;

    PageControl1 = new QTabWidget(&Form);
    PageControl1->setTabPosition(QTabWidget::East);
    PageControl1->setUsesScrollButtons(false);
    Months = new TMonthsTab(Form, nullptr);
    Appearance = new TAppearanceTab(Form, nullptr);
    Options = new TOptionsTab(Form, nullptr);
    PageControl1->addTab(Scrolled(Months), QStringLiteral("表示する月・休日の曜日他"));
    PageControl1->addTab(Scrolled(Appearance), QStringLiteral("フォント・文字色他"));
    PageControl1->addTab(Scrolled(Options), QStringLiteral("天気予報・アラーム他"));
    layout->addWidget(PageControl1, 1);

    Button1 = new QPushButton(QStringLiteral("操作方法"), &Form);
    Button1->setAutoDefault(false);
    QObject::connect(Button1, &QPushButton::clicked, &Form, [this] { Button1Click(); });
    layout->addWidget(Button1);

    LblHelp = NewPlainLabel(QString::fromUtf8(kHelpText), &Form);
    LblHelp->setFixedHeight(kHelpHeight);
    LblHelp->setWordWrap(true);
    LblHelp->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    // Black text as in the user's guide, on a light note so that it reads on
    // the dark dialog.
    LblHelp->setStyleSheet(QStringLiteral("QLabel { color: #000000; background: #e8e6e3; font-size: 11px; "
                                          "padding: 1px 3px; }"));
    LblHelp->hide();
    layout->addWidget(LblHelp);

    Form.setFixedSize(kConfigDialogWidth, kConfigDialogHeight);
}

void TConfigDialogUi::UseRightSideTabFont(const QString &face)
{
    // The captions run down the right edge; a little smaller than the page
    // text, so the third one is not cut off in the fixed height.
    QFont f = PageControl1->tabBar()->font();
    f.setFamily(face);
    f.setPointSizeF(std::max(7.0, f.pointSizeF() - 1.5));
    PageControl1->tabBar()->setFont(f);
}

void TConfigDialogUi::LoadFromFields()
{
    const bool was = Form.UiLoading;
    Form.UiLoading = true;
    Months->LoadFromFields();
    Appearance->LoadFromFields();
    Options->LoadFromFields();
    Form.UiLoading = was;
}

void TConfigDialogUi::PrepareShow()
{
    PageControl1->setCurrentIndex(0);
    MenuVersion->setEnabled(Form.Shell().HasVersion());
    LblHelp->hide();
    Form.setFixedSize(kConfigDialogWidth, kConfigDialogHeight);
    LoadFromFields();
    Appearance->PrepareShow();
    Months->UpdateMonthModeItems();
    // The count is what people change most; it also gives the keyboard a
    // known place to start from.
    Months->LECalendarMonths->setFocus();
    Months->LECalendarMonths->selectAll();
}

void TConfigDialogUi::Button1Click()
{
    if (Form.height() == kConfigDialogHeight) {
        // As tall as the wrapped text needs: a taller desktop font pushed
        // the last line out of the old fixed height.
        LblHelp->ensurePolished(); // its style sheet sets the font
        const int help = std::max(kHelpHeight, LblHelp->heightForWidth(kConfigDialogWidth - 8));
        LblHelp->setFixedHeight(help);
        Form.setFixedSize(kConfigDialogWidth, kConfigDialogHeight + help + 5);
        LblHelp->show();
    } else {
        LblHelp->hide();
        Form.setFixedSize(kConfigDialogWidth, kConfigDialogHeight);
    }
}

void TConfigDialogUi::FillTekiyoComboBoxes(int firstYear, int firstMonth)
{
    Appearance->FillTekiyoComboBoxes(firstYear, firstMonth);
}

void TConfigDialogUi::FocusCountField()
{
    PageControl1->setCurrentIndex(0);
    Months->LECalendarMonths->setFocus();
}

void TConfigDialogUi::FocusWeatherField()
{
    PageControl1->setCurrentIndex(2);
    Options->LEWeatherURL->setFocus();
}

void TConfigDialogUi::SameSizeChanged(bool sameSize)
{
    Appearance->ShowSameSize(sameSize);
}

} // namespace veltra
