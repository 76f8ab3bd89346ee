// HTTP for the forecast and the version check. Asynchronous: a request
// returns at once and its answer arrives later on the same thread, so a slow
// or silent server never freezes the calendar. Every request is bounded in
// time and size, because the answers come from outside.
#pragma once

#include <QByteArray>
#include <QList>
#include <QNetworkAccessManager>
#include <QObject>
#include <QPointer>
#include <QSslCertificate>
#include <QString>
#include <QUrl>

#include <functional>

class QNetworkReply;
class QTimer;

namespace veltra {

struct THttpLimits {
    int ConnectMs = 15000; // until the answer's headers arrive
    int TotalMs = 60000;   // the whole transfer
    qint64 MaxBytes = 4 * 1024 * 1024;
};

struct THttpResult {
    bool Ok = false;      // a 2xx answer within the limits
    int Status = 0;       // the last HTTP status seen; 0 without an answer
    QByteArray Body;
    QString ErrorText;    // for the person, when !Ok
    QUrl FinalUrl;        // where the request ended after the redirects it followed
    bool RedirectRefused = false;
};

class THttpClient : public QObject {
    Q_OBJECT
public:
    using TDone = std::function<void(const THttpResult &)>;
    // Decides whether a redirect to the given address is followed.
    using TRedirectRule = std::function<bool(const QUrl &)>;

    explicit THttpClient(QObject *parent = nullptr);
    ~THttpClient() override;

    // GET without following redirects: a redirect is an answer that failed.
    void Get(const QUrl &url, const THttpLimits &limits, TDone done);
    // HEAD, following each redirect the rule allows.
    void Head(const QUrl &url, const THttpLimits &limits, TRedirectRule rule, TDone done);
    bool Busy() const { return !FReply.isNull(); }
    // Drops the running request; its callback is not called.
    void Abort();

    // Certificates trusted besides the system's store (tests use their own).
    void AddCaCertificates(const QList<QSslCertificate> &certificates);

private:
    void Start(const QUrl &url, bool head, const THttpLimits &limits, TRedirectRule rule, TDone done);
    void Finish(const QString &failure);

    QNetworkAccessManager FManager;
    QList<QSslCertificate> FExtraCa;
    QPointer<QNetworkReply> FReply;
    QTimer *FConnectTimer = nullptr;
    QTimer *FTotalTimer = nullptr;
    THttpLimits FLimits;
    TRedirectRule FRule;
    TDone FDone;
    THttpResult FResult;
};

} // namespace veltra
