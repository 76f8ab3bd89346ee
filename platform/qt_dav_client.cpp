/*
 * Sends requests to one DAV server through Qt's network manager and hands each answer to a
 * callback. SetAccount has to come first, because Send resolves addresses against its collection
 * and the server's password question is answered from its user and password. Send refuses an
 * address on another server; otherwise it starts a reply whose finished handler builds the
 * TDavAnswer. Properties set on the reply along the way tell that handler why it ended. Abort
 * drops whatever is outstanding without calling back.
 */
#include "platform/media_module_parts.h"

#include "platform/dav_origin.h"

#include <QAuthenticator>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPointer>
#include <QTimer>
#include <QUrl>

#include <algorithm>
#include <set>

namespace veltra {

namespace {

// A whole calendar's listing can be large, but not this large; a server that
// sends more is not a calendar server we can use.
constexpr qint64 kMaxAnswerBytes = 64 * 1024 * 1024;

class TQtDavClient final : public QObject, public IDavClient {
public:
    TQtDavClient()
    {
        connect(&FManager, &QNetworkAccessManager::authenticationRequired, this,
                [this](QNetworkReply *reply, QAuthenticator *auth) {
                    // Offered once per request: a second question means the
                    // server refused them, and the 401 is the answer.
                    if (reply->property("veltraAsked").toBool())
                        return;
                    reply->setProperty("veltraAsked", true);
                    // Returning with the authenticator unfilled sends no password, so the request
                    // ends with the server's own refusal.
                    if (!SameDavServer(FCollection, reply->url()))
                        return;
                    if (!DavPasswordMayTravel(reply->url())) {
                        // Only a mark: the finished handler turns it into the message about plain
                        // http.
                        reply->setProperty("veltraPlain", true);
                        return;
                    }
                    auth->setUser(FUser);
                    auth->setPassword(FPassword);
                });
    }
    ~TQtDavClient() override { Abort(); }

    void SetAccount(const std::string &collection, const std::string &user, const std::string &password) override
    {
        QUrl url(QString::fromStdString(collection));
        // Credentials travel only through the authenticator, never inside an
        // address that could end up in a message.
        url.setUserInfo(QString());
        // Resolving a relative address replaces whatever follows the last slash: a.ics against
        // /cal/work gives /cal/a.ics, but against /cal/work/ it gives /cal/work/a.ics.
        if (!url.path().endsWith(QLatin1Char('/')))
            url.setPath(url.path() + QLatin1Char('/'));
        FCollection = url;
        FUser = QString::fromStdString(user);
        FPassword = QString::fromStdString(password);
        // The manager remembers credentials that worked and would reuse them without asking again,
        // so a new account needs the caches emptied.
        FManager.clearAccessCache();
        FManager.clearConnectionCache();
    }

    void Send(const TDavRequest &request, TDone done) override
    {
        const QUrl url = FCollection.resolved(QUrl(QString::fromStdString(request.Href)));
        if (!SameDavServer(FCollection, url)) {
            // Queued, so that done runs after Send has returned, as with a network answer. There
            // is no reply for Abort to disconnect here, so the captured FAborts value is compared
            // instead: any Abort in between makes it differ.
            QMetaObject::invokeMethod(
                this,
                [this, generation = FAborts, done = std::move(done)] {
                    if (generation != FAborts)
                        return;
                    TDavAnswer a;
                    a.ErrorText = "カレンダーのサーバーが別のサーバーのアドレスを返しました。";
                    a.OwnReason = true;
                    done(a);
                },
                Qt::QueuedConnection);
            return;
        }
        QNetworkRequest r(url);
        // Silence is bounded by the deadline too: a server may think for
        // minutes before the first byte of a large listing.
        const auto allowed = std::max<std::chrono::milliseconds>(request.Deadline, std::chrono::milliseconds(1));
        // Qt takes an int here and reads 0 as no timeout, so a deadline of 0 or less has become 1
        // ms above and a huge one is capped.
        r.setTransferTimeout(static_cast<int>(std::min<std::chrono::milliseconds::rep>(allowed.count(), INT32_MAX)));
        // A redirect reaches done as its 3xx status. If Qt followed it, the new address would skip
        // the SameDavServer check above.
        r.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
        for (const auto &[name, value] : request.Headers)
            r.setRawHeader(QByteArray::fromStdString(name), QByteArray::fromStdString(value));
        QNetworkReply *reply = FManager.sendCustomRequest(r, QByteArray::fromStdString(request.Method),
                                                          QByteArray::fromStdString(request.Body));
        FReplies.insert(reply);
        connect(reply, &QNetworkReply::downloadProgress, reply, [reply](qint64 received, qint64) {
            if (received > kMaxAnswerBytes)
                reply->abort();
        });
        // The timer belongs to the reply: it goes with it.
        auto *deadline = new QTimer(reply);
        deadline->setSingleShot(true);
        connect(deadline, &QTimer::timeout, reply, [reply] {
            reply->setProperty("veltraLate", true);
            reply->abort();
        });
        deadline->start(allowed);
        connect(reply, &QNetworkReply::finished, this, [this, reply, done = std::move(done)] {
            // Taken off the set before done runs, so an Abort called from done does not touch this
            // reply.
            FReplies.erase(reply);
            reply->deleteLater();
            TDavAnswer a;
            a.Status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
            a.ETag = reply->rawHeader("ETag").toStdString();
            if (!reply->property("veltraLate").toBool())
                a.Body = reply->readAll().toStdString();
            if (a.Status == 0 || reply->error() != QNetworkReply::NoError)
                a.ErrorText = reply->errorString().toStdString();
            if (reply->property("veltraLate").toBool()) {
                // The status may have arrived before the deadline, say 207 with half a listing; 0
                // keeps that from passing for a complete answer.
                a.Status = 0;
                a.ErrorText = "サーバーの応答が時間内に終わりませんでした。";
                a.OwnReason = true;
            }
            if (reply->property("veltraPlain").toBool()) {
                a.ErrorText = "暗号化されていない接続(http)ではパスワードを送りません。"
                              "https で始まるアドレスを使ってください。";
                a.OwnReason = true;
            }
            done(a);
        });
    }

    void Abort() override
    {
        ++FAborts;
        const auto replies = std::move(FReplies);
        FReplies.clear();
        for (QNetworkReply *reply : replies) {
            // abort() emits finished, so the handler is disconnected first; otherwise it would
            // call done for a dropped request.
            reply->disconnect(this);
            reply->abort();
            reply->deleteLater();
        }
    }

private:
    QNetworkAccessManager FManager;
    QUrl FCollection;
    QString FUser;
    QString FPassword;
    std::set<QNetworkReply *> FReplies;
    unsigned FAborts = 0;
};

} // namespace

IDavClient *NewQtDavClient()
{
    return new TQtDavClient;
}

} // namespace veltra
