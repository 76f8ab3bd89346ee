/*
 * Runs one HTTP request at a time through Qt's network manager and hands the outcome to a
 * callback. Get and Head both go through Start, which drops whatever was running, checks the
 * address, sends the request and starts two timers. The reply's signals gather status, body and
 * final address in one shared result and enforce the size limit. Success, timeout, refusal and
 * oversize all end in Finish, which calls the callback; Abort ends a request without calling it.
 */
#include "platform/media_module_parts.h"

#include <QNetworkAccessManager>
#include <QPointer>
#include <QSslCertificate>

#include <QNetworkCookieJar>
#include <QNetworkProxy>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QSslConfiguration>
#include <QTimer>

namespace veltra {

namespace {
// The headers the sites have always been asked with; some answer a client
// they do not know with a different page.
const QByteArray kAccept = "text/html,application/xhtml+xml,application/xml;q=0.9,*/*;q=0.8";
const QByteArray kUserAgent = "Mozilla/3.0 (compatible; Indy Library)";
class TQtHttpClient final : public QObject, public IHttpClient {
public:
    TQtHttpClient();
    ~TQtHttpClient() override;

    void Get(const QUrl &url, const THttpLimits &limits, TDone done) override;
    void Head(const QUrl &url, const THttpLimits &limits, TRedirectRule rule, TDone done) override;
    bool Busy() const override { return !FReply.isNull(); }
    void Abort() override;
    void AddCaCertificates(const QByteArray &pem) override;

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

TQtHttpClient::TQtHttpClient()
{
    // Connects directly, whatever proxy the application or the system has set.
    FManager.setProxy(QNetworkProxy::NoProxy);
    // The manager's own jar keeps cookies for the program's run.
    FManager.setCookieJar(new QNetworkCookieJar(&FManager));
    FConnectTimer = new QTimer(this);
    FTotalTimer = new QTimer(this);
    FConnectTimer->setSingleShot(true);
    FTotalTimer->setSingleShot(true);
    connect(FConnectTimer, &QTimer::timeout, this, [this] { Finish(QStringLiteral("接続がタイムアウトしました。")); });
    connect(FTotalTimer, &QTimer::timeout, this, [this] { Finish(QStringLiteral("受信がタイムアウトしました。")); });
}

TQtHttpClient::~TQtHttpClient()
{
    Abort();
}

void TQtHttpClient::AddCaCertificates(const QByteArray &pem)
{
    // Adds to the earlier certificates and takes effect from the next request; text without a
    // valid certificate adds nothing.
    FExtraCa += QSslCertificate::fromData(pem, QSsl::Pem);
}

void TQtHttpClient::Get(const QUrl &url, const THttpLimits &limits, TDone done)
{
    Start(url, false, limits, nullptr, std::move(done));
}

void TQtHttpClient::Head(const QUrl &url, const THttpLimits &limits, TRedirectRule rule, TDone done)
{
    Start(url, true, limits, std::move(rule), std::move(done));
}

void TQtHttpClient::Abort()
{
    // Cleared first, so a cancelled request can never report to its caller.
    FDone = nullptr;
    FConnectTimer->stop();
    FTotalTimer->stop();
    if (FReply) {
        QNetworkReply *reply = FReply;
        FReply = nullptr;
        // Aborting a running reply emits finished, so the signals are cut beforehand or the
        // handlers would run again from in here.
        reply->disconnect(this);
        // Has to be read before abort(), after which the reply no longer counts as running.
        const bool running = reply->isRunning();
        reply->abort();
        reply->deleteLater();
        // A connection cut off mid-answer (an endless or oversized body)
        // must not be the one the next request waits on.
        if (running)
            FManager.clearConnectionCache();
    }
}

void TQtHttpClient::Start(const QUrl &url, bool head, const THttpLimits &limits, TRedirectRule rule, TDone done)
{
    Abort();
    FLimits = limits;
    FRule = std::move(rule);
    FDone = std::move(done);
    FResult = THttpResult{};
    FResult.FinalUrl = url;

    if (!url.isValid() || (url.scheme() != QLatin1String("http") && url.scheme() != QLatin1String("https"))) {
        // Answered later, like every other request, so callers see one order of events.
        QTimer::singleShot(0, this, [this] { Finish(QStringLiteral("URLが正しくありません。")); });
        return;
    }
    QNetworkRequest request(url);
    request.setRawHeader("Accept", kAccept);
    request.setRawHeader("User-Agent", kUserAgent);
    // A HEAD waits at each redirect until the rule has judged the target. A GET follows none, so a
    // 302 ends as the failure "HTTP 302".
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute,
                         head ? QNetworkRequest::UserVerifiedRedirectPolicy : QNetworkRequest::ManualRedirectPolicy);
    request.setMaximumRedirectsAllowed(10);
    request.setAttribute(QNetworkRequest::CacheLoadControlAttribute, QNetworkRequest::AlwaysNetwork);
    QSslConfiguration tls = QSslConfiguration::defaultConfiguration();
    tls.setProtocol(QSsl::TlsV1_2OrLater);
    tls.setPeerVerifyMode(QSslSocket::VerifyPeer);
    if (!FExtraCa.isEmpty())
        tls.addCaCertificates(FExtraCa);
    request.setSslConfiguration(tls);

    FReply = head ? FManager.head(request) : FManager.get(request);
    QNetworkReply *reply = FReply;
    connect(reply, &QNetworkReply::metaDataChanged, this, [this, reply, head] {
        FConnectTimer->stop();
        // A HEAD answer names the size of a body it does not send.
        const QVariant length = reply->header(QNetworkRequest::ContentLengthHeader);
        // Refuses an oversized body by its announced length before it is read; an answer without a
        // length is caught by the count in readyRead. With MaxBytes 1000, 1000 bytes pass and 1001
        // fail.
        if (!head && length.isValid() && length.toLongLong() > FLimits.MaxBytes)
            Finish(QStringLiteral("受信データが大きすぎます。"));
    });
    connect(reply, &QNetworkReply::readyRead, this, [this, reply] {
        FConnectTimer->stop();
        FResult.Body += reply->readAll();
        if (FResult.Body.size() > FLimits.MaxBytes)
            Finish(QStringLiteral("受信データが大きすぎます。"));
    });
    connect(reply, &QNetworkReply::redirected, this, [this, reply](const QUrl &target) {
        // Without a rule every redirect is refused. FinalUrl moves only on an allowed hop, so
        // after a refusal it still names the last address accepted.
        if (FRule && FRule(target)) {
            FResult.FinalUrl = target;
            emit reply->redirectAllowed();
        } else {
            FResult.RedirectRefused = true;
            FResult.Status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
            Finish(QStringLiteral("リダイレクトは許可されていません。"));
        }
    });
    connect(reply, &QNetworkReply::finished, this, [this, reply] {
        if (reply != FReply)
            return;
        FResult.Body += reply->readAll();
        FResult.Status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        // Size is judged first, then Qt's own error, then the status, which catches answers Qt
        // does not count as errors, such as an unfollowed redirect.
        if (FResult.Body.size() > FLimits.MaxBytes)
            Finish(QStringLiteral("受信データが大きすぎます。"));
        else if (reply->error() != QNetworkReply::NoError)
            Finish(reply->errorString());
        else if (FResult.Status < 200 || FResult.Status > 299)
            Finish(QStringLiteral("HTTP %1").arg(FResult.Status));
        else
            Finish(QString());
    });
    // The first timer runs until headers or data arrive, not merely until the connection stands;
    // the second spans the whole request, redirects included.
    FConnectTimer->start(FLimits.ConnectMs);
    FTotalTimer->start(FLimits.TotalMs);
}

void TQtHttpClient::Finish(const QString &failure)
{
    // Callback and result move into locals because Abort below clears the callback, and the
    // callback may start another request that overwrites both members.
    TDone done = std::move(FDone);
    THttpResult result = std::move(FResult);
    result.Ok = failure.isEmpty();
    result.ErrorText = failure;
    // A failure keeps its status and final address but never hands out a partial body.
    if (!result.Ok)
        result.Body.clear();
    // Must come before the callback: afterwards it would cut off a request the callback had just
    // started.
    Abort();
    if (done)
        done(result);
}

} // namespace

IHttpClient *NewQtHttpClient()
{
    return new TQtHttpClient;
}

} // namespace veltra
