// HTTP for the forecast and the version check. Asynchronous: a request
// returns at once and its answer arrives later on the same thread, so a slow
// or silent server never freezes the calendar. Every request is bounded in
// time and size, because the answers come from outside.
#pragma once

#include <QByteArray>
#include <QString>
#include <QUrl>

#include <functional>
#include <memory>

namespace veltra {

struct THttpLimits {
    int ConnectMs = 15000; // until the answer's headers arrive
    int TotalMs = 60000;   // the whole transfer
    qint64 MaxBytes = 4 * 1024 * 1024;
};

struct THttpResult {
    bool Ok = false; // a 2xx answer within the limits
    int Status = 0;  // the last HTTP status seen; 0 without an answer
    QByteArray Body;
    QString ErrorText; // for the person, when !Ok
    QUrl FinalUrl;     // where the request ended after the redirects it followed
    bool RedirectRefused = false;
};

class IHttpClient {
public:
    using TDone = std::function<void(const THttpResult &)>;
    // Decides whether a redirect to the given address is followed.
    using TRedirectRule = std::function<bool(const QUrl &)>;

    virtual ~IHttpClient() = default;

    // GET without following redirects: a redirect is an answer that failed.
    virtual void Get(const QUrl &url, const THttpLimits &limits, TDone done) = 0;
    // HEAD, following each redirect the rule allows.
    virtual void Head(const QUrl &url, const THttpLimits &limits, TRedirectRule rule, TDone done) = 0;
    virtual bool Busy() const = 0;
    // Drops the running request; its callback is not called.
    virtual void Abort() = 0;
    // Certificates (PEM) trusted besides the system's store; tests use their own.
    virtual void AddCaCertificates(const QByteArray &pem) = 0;
};

// The client of the media module; without the module, one whose every
// request fails (later, like any answer) with a message saying so.
std::unique_ptr<IHttpClient> CreateHttpClient();

} // namespace veltra
