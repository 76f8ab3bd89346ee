// WebDAV requests to one collection on a server (CalDAV is WebDAV with
// calendar resources). Asynchronous like the forecast's HTTP: a request
// returns at once and its answer arrives later on the same thread.
//
// The client knows no calendar: callers give the method, the headers and the
// body, and get the status, the ETag and the body back. The password stays
// inside the client; nothing it reports carries it.
#pragma once

#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace veltra {

struct TDavAnswer {
    // 0 when no answer came (offline, refused, timed out, aborted by the
    // size limit); the HTTP status otherwise.
    int Status = 0;
    std::string ETag; // as the server sent it, quotes included
    std::string Body;
    std::string ErrorText; // for the person, when Status is 0 or not 2xx
    // ErrorText is the program's own reason (a password it would not send,
    // a deadline run out) and says more than the status.
    bool OwnReason = false;
};

struct TDavRequest {
    std::string Method; // "PROPFIND", "GET", "PUT", "DELETE", ...
    // Relative to the collection's address ("" is the collection itself,
    // "/path/x.ics" a server path, "x.ics" a member).
    std::string Href;
    std::vector<std::pair<std::string, std::string>> Headers;
    std::string Body;
    // For the whole request, answer included: a server that trickles its
    // answer never reaches a silence timeout but must not hold the sync.
    std::chrono::milliseconds Deadline{60000};
};

class IDavClient {
public:
    using TDone = std::function<void(const TDavAnswer &)>;
    virtual ~IDavClient() = default;
    // The collection all requests go to and the account they use; a
    // collection address without a final "/" gets one.
    virtual void SetAccount(const std::string &collection, const std::string &user, const std::string &password) = 0;
    virtual void Send(const TDavRequest &request, TDone done) = 0;
    // Drops every running request; their callbacks are not called.
    virtual void Abort() = 0;
};

// The client of the media module; without the module, one whose every
// request fails (later, like any answer) with a message saying so.
std::unique_ptr<IDavClient> CreateDavClient();

} // namespace veltra
