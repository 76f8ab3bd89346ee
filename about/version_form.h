// The version window: the program's name and version, and at every showing
// a question to the maker's site whether this is still the newest version.
// The two probes run while the window is already shown and answer into it,
// so an unreachable site never keeps the window from responding.
#pragma once

#include "about/update_check.h"
#include "platform/http_client.h"

#include <QDialog>
#include <QIcon>
#include <QLabel>
#include <QPushButton>

#include <functional>
#include <memory>

namespace veltra {

class TBevelLabel;

class TVeltraVersionForm : public QDialog {
    Q_OBJECT
public:
    explicit TVeltraVersionForm(TMakerSite site, const QIcon &icon = {}, QWidget *parent = nullptr);

    // Probes `address` with HEAD, following redirects except those to the
    // site's "not found" page. `done` gets whether it exists and the address
    // finally reached (empty when it does not exist).
    void UrlExists(const QString &address, std::function<void(bool exists, const QString &reached)> done);

    // Runs the check of a showing; called from showEvent.
    void CheckUpdate();

    // Opens an address with the desktop's opener; replaced by tests.
    std::function<bool(const QString &)> OpenAddress;

    // Made on first use: the network parts are loaded only when asked for.
    IHttpClient &Http();
    void SetProbeLimits(const THttpLimits &limits) { FLimits = limits; }

    QLabel *Image1 = nullptr;
    TBevelLabel *BevelLabel1 = nullptr;
    QLabel *Label2 = nullptr;
    QLabel *LblCheckUpdate = nullptr;
    QPushButton *BtnDownLoad = nullptr;
    TBevelLabel *LblLogo = nullptr;
    QLabel *LblURL = nullptr;
    QString RealUrl;

signals:
    // The check of a showing has its answer on screen.
    void CheckFinished();

protected:
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void ShowCheckText(const QString &text);
    void BtnDownLoadClick();
    void LblURLClick();

    TMakerSite FSite;
    std::unique_ptr<IHttpClient> FHttp;
    THttpLimits FLimits;
};

} // namespace veltra

namespace veltra {

// The window of the running program: builds the window the first time it is
// asked for (reading the maker's site from the Config.ini in `dataFolda`
// then) and keeps it until this object goes. The program's menu reaches it
// through the entry point the program wires to Open.
class TVersionWindow {
public:
    TVersionWindow(QString dataFolda, QIcon icon);
    TVersionWindow(const TVersionWindow &) = delete;
    TVersionWindow &operator=(const TVersionWindow &) = delete;

    void Open();

private:
    QString FDataFolda;
    QIcon FIcon;
    std::unique_ptr<TVeltraVersionForm> FForm;
};

} // namespace veltra
