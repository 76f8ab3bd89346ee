/*
 * Builds the version dialog, which asks the maker's site at each showing whether the running
 * version's archive is still there. TVersionWindow creates the form at the first opening and
 * reuses it; showing it starts CheckUpdate, which chains two UrlExists probes through one HTTP
 * client and writes the outcome into LblCheckUpdate. The probes share RealUrl, so they must run
 * one after the other, and hiding the form aborts what is still under way. Labels are sized before
 * they are moved, because their positions depend on their widths.
 */
#include "about/version_form.h"
#include "platform/plain_text.h"

#include "platform/open_address.h"
#include "platform/qt_color.h"
#include "platform/bevel_label.h"

#include "settings/ini_file.h"

#include <QFileInfo>
#include <QMessageBox>
#include <QMouseEvent>

namespace veltra {

namespace {
const QColor kMoneyGreen(192, 220, 192);
// The designed colours with their luminance moved until they read on the
// money green: yellow and red were 1.4:1 and 2.8:1, sky blue 1.2:1.
QColor OnMoneyGreen(TColor c, double target = kBodyTextContrast)
{
    return ColorToQColor(ReadableFill(c, QColorToColor(kMoneyGreen), target));
}
// These call OnMoneyGreen while the program starts, so kMoneyGreen must stay defined above them:
// objects in one file are initialised in order of definition.
const QColor kPurple = OnMoneyGreen(MakeColor(128, 0, 128));
const QColor kYellow = OnMoneyGreen(MakeColor(255, 255, 0));
const QColor kRed = OnMoneyGreen(MakeColor(255, 0, 0));
const QColor kSkyBlue = OnMoneyGreen(MakeColor(166, 202, 240), kLargeTextContrast);

QFont PixelFont(int pixels, bool bold)
{
    QFont f;
    // Pixels rather than points, to match the fixed pixel coordinates the constructor lays out
    // with.
    f.setPixelSize(pixels);
    f.setBold(bold);
    return f;
}
} // namespace

TVeltraVersionForm::TVeltraVersionForm(TMakerSite site, const QIcon &icon, QWidget *parent)
    : QDialog(parent), OpenAddress(&OpenWebAddress), FSite(std::move(site))
{
    // UrlExists passes these limits to each probe separately; SetProbeLimits replaces them for
    // later probes.
    FLimits.ConnectMs = 10000;
    FLimits.TotalMs = 20000;
    FLimits.MaxBytes = 64 * 1024;
    setWindowTitle(QStringLiteral("ヴェルトラのバージョン情報"));
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint |
                   Qt::MSWindowsFixedSizeDialogHint);
    setFixedSize(339, 158);
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, kMoneyGreen);
    setPalette(pal);
    // Without tracking, Qt delivers mouse moves only while a button is held. The setting is per
    // widget, so LblURL needs its own.
    setMouseTracking(true);

    Image1 = NewPlainLabel(QString(), this);
    Image1->setGeometry(6, 6, 58, 50);
    Image1->setPixmap(icon.pixmap(50, 50));
    Image1->setAlignment(Qt::AlignCenter);

    BevelLabel1 = new TBevelLabel(this);
    BevelLabel1->SetLabelFont(PixelFont(35, true));
    BevelLabel1->SetFontColor(kPurple);
    BevelLabel1->SetCaption(QStringLiteral("ヴェルトラ"));
    BevelLabel1->AdjustToCaption();
    BevelLabel1->move(68, 2);

    // CheckUpdate reads this caption back to work out the archive address, so its wording is input
    // to the check as well as display.
    Label2 = NewPlainLabel(QStringLiteral("Ver " VELTRA_VERSION " "), this);
    Label2->setFont(PixelFont(21, true));
    QPalette purple = Label2->palette();
    purple.setColor(QPalette::WindowText, kPurple);
    Label2->setPalette(purple);
    Label2->adjustSize();
    // Under the end of the name: the two do not fit side by side in the window's width.
    Label2->move(width() - Label2->width() - 8, 44);

    LblCheckUpdate = NewPlainLabel(QString(), this);
    LblCheckUpdate->move(68, 80);
    // The desktop's text colour may be a light one meant for a dark theme.
    QPalette status = LblCheckUpdate->palette();
    status.setColor(QPalette::WindowText, OnMoneyGreen(QColorToColor(status.color(QPalette::WindowText))));
    LblCheckUpdate->setPalette(status);

    BtnDownLoad = new QPushButton(QStringLiteral("最新バージョンを\nダウンロード"), this);
    BtnDownLoad->setGeometry(229, 72, 102, 38);
    BtnDownLoad->hide();
    connect(BtnDownLoad, &QPushButton::clicked, this, &TVeltraVersionForm::BtnDownLoadClick);

    LblLogo = new TBevelLabel(this);
    LblLogo->SetLabelFont(PixelFont(21, true));
    LblLogo->SetFontColor(kSkyBlue);
    LblLogo->SetCaption(QString::fromStdString(FSite.Notice));
    LblLogo->AdjustToCaption();
    // Right-aligned with a margin of 8. A notice wider than 323 pixels (339 - 8 - 8) would start
    // left of 8, so it is held there and its beginning stays in view.
    LblLogo->move(qMax(8, width() - LblLogo->width() - 8), 111);

    // The maker's address as the settings file has it: shown as it is, and
    // never wider than the window.
    LblURL = NewPlainLabel(QString(), this);
    // The font has to be set first, since the eliding below measures with the label's current
    // metrics.
    LblURL->setFont(PixelFont(15, false));
    LblURL->setText(LblURL->fontMetrics().elidedText(BoundedText(QString::fromStdString(FSite.Address), 1000, 1),
                                                     Qt::ElideMiddle, width() - 16));
    QPalette yellow = LblURL->palette();
    yellow.setColor(QPalette::WindowText, kYellow);
    LblURL->setPalette(yellow);
    LblURL->adjustSize();
    LblURL->setCursor(Qt::PointingHandCursor);
    LblURL->setMouseTracking(true);
    LblURL->installEventFilter(this);
    LblURL->move(LblLogo->x() + LblLogo->width() - LblURL->width(), LblLogo->y() + LblLogo->height());
    // Faces taller than the designed one pushed the address past the bottom edge.
    if (LblURL->geometry().bottom() + 4 > height())
        setFixedSize(width(), LblURL->geometry().bottom() + 4);
}

void TVeltraVersionForm::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    CheckUpdate();
}

// Tests FHttp instead of calling Http(), so that hiding never creates a client just to abort it.
void TVeltraVersionForm::hideEvent(QHideEvent *event)
{
    // An answer arriving after the window closed has nobody to tell.
    if (FHttp)
        FHttp->Abort();
    QDialog::hideEvent(event);
}

// RealUrl starts as the address asked for and moves along with each redirect that is allowed; a
// refused one empties it. The callbacks hold a plain pointer to the form, which must therefore
// outlive the probe.
void TVeltraVersionForm::UrlExists(const QString &address,
                                   std::function<void(bool exists, const QString &reached)> done)
{
    RealUrl = address;
    auto rule = [this](const QUrl &target) {
        if (!RedirectAllowed(target.toString().toStdString())) {
            RealUrl.clear();
            return false;
        }
        RealUrl = target.toString();
        return true;
    };
    // The reached address is handed over as a copy, so `done` may start another probe, which
    // overwrites RealUrl, without changing its own argument.
    Http().Head(QUrl(address), FLimits, rule,
                [this, done = std::move(done)](const THttpResult &r) { done(r.Ok, r.Ok ? RealUrl : QString()); });
}

// Resizes at once, so callers can align the label by its new width; move it after this call, not
// before.
void TVeltraVersionForm::ShowCheckText(const QString &text)
{
    LblCheckUpdate->setText(text);
    LblCheckUpdate->adjustSize();
}

// The site itself is probed first, so that an unreachable site is not mistaken for a missing
// archive. Only when it answers does the archive decide: found means newest, missing means
// outdated. Each of the three outcomes emits CheckFinished after its text is set.
void TVeltraVersionForm::CheckUpdate()
{
    // The form is reused, so the button may still be showing from the previous check.
    BtnDownLoad->hide();
    ShowCheckText(QStringLiteral("最新バージョンチェック中..."));
    UrlExists(QString::fromStdString(FSite.Address), [this](bool exists, const QString &) {
        if (!exists) {
            ShowCheckText(QStringLiteral("作者のサイトに接続できません。"));
            LblCheckUpdate->move(width() - LblCheckUpdate->width() - 20, LblCheckUpdate->y());
            emit CheckFinished();
            return;
        }
        const QString archive = QString::fromStdString(ArchiveAddress(FSite.Address, Label2->text().toStdString()));
        UrlExists(archive, [this](bool newest, const QString &) {
            if (newest) {
                ShowCheckText(QStringLiteral("最新バージョンです。"));
                LblCheckUpdate->move(Label2->x() + Label2->width() - LblCheckUpdate->width(), LblCheckUpdate->y());
            } else {
                ShowCheckText(QStringLiteral("最新バージョンではありません。"));
                BtnDownLoad->show();
                // Ends the text 10 pixels left of the button: with the button at 229, a label 150
                // wide goes to x = 69.
                LblCheckUpdate->move(BtnDownLoad->x() - LblCheckUpdate->width() - 10, LblCheckUpdate->y());
            }
            emit CheckFinished();
        });
    });
}

void TVeltraVersionForm::BtnDownLoadClick()
{
    // The page name is appended directly because the address already ends in "/".
    OpenAddress(QString::fromStdString(FSite.Address) + QStringLiteral("page007.html#lcn007"));
    close();
}

void TVeltraVersionForm::LblURLClick()
{
    if (!OpenAddress(QString::fromStdString(FSite.Address)))
        QMessageBox::information(this, QStringLiteral("ヴェルトラ"),
                                 QStringLiteral("作者サイトへの接続に失敗しました。"));
}

void TVeltraVersionForm::mouseMoveEvent(QMouseEvent *event)
{
    QPalette p = LblURL->palette();
    p.setColor(QPalette::WindowText, kYellow);
    LblURL->setPalette(p);
    QDialog::mouseMoveEvent(event);
}

bool TVeltraVersionForm::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == LblURL) {
        if (event->type() == QEvent::MouseMove) {
            QPalette p = LblURL->palette();
            p.setColor(QPalette::WindowText, kRed);
            LblURL->setPalette(p);
        } else if (event->type() == QEvent::MouseButtonRelease &&
                   static_cast<QMouseEvent *>(event)->button() == Qt::LeftButton) {
            LblURLClick();
            // Consumes the left release, so the label does not get it; other events go on to the
            // base class.
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

IHttpClient &TVeltraVersionForm::Http()
{
    if (!FHttp)
        FHttp = CreateHttpClient();
    return *FHttp;
}

} // namespace veltra

namespace veltra {

TVersionWindow::TVersionWindow(QString dataFolda, QIcon icon) : FDataFolda(std::move(dataFolda)), FIcon(std::move(icon))
{
}

void TVersionWindow::Open()
{
    if (!FForm) {
        TMakerSite site;
        const QString ini = FDataFolda + QStringLiteral("/Config.ini");
        // Without the file, `site` keeps the defaults of TMakerSite. It is read only when the form
        // is built, so later edits do not reach an existing form.
        if (QFileInfo::exists(ini))
            site = ReadMakerSite(TIniFile(ini.toStdString()));
        FForm = std::make_unique<TVeltraVersionForm>(site, FIcon);
    }
    // exec() runs its own event loop until the dialog closes, so Open can be called again
    // meanwhile; the test keeps that call from starting a second loop.
    if (!FForm->isVisible())
        FForm->exec();
}

} // namespace veltra
