// Where the CalDAV account may go. A listing names its members by address,
// and an address on another server would otherwise receive our requests and
// be answered with the password; a plain-http server would receive it
// readable to anyone on the way.
#pragma once

#include <QHostAddress>
#include <QUrl>

namespace veltra {

inline bool SameDavServer(const QUrl &collection, const QUrl &target)
{
    return target.scheme().compare(collection.scheme(), Qt::CaseInsensitive) == 0 &&
           target.host().compare(collection.host(), Qt::CaseInsensitive) == 0 &&
           target.port(target.scheme() == QLatin1String("https") ? 443 : 80) ==
               collection.port(collection.scheme() == QLatin1String("https") ? 443 : 80);
}

// Encrypted, or this machine (a server for tests or a local bridge).
inline bool DavPasswordMayTravel(const QUrl &server)
{
    if (server.scheme() == QLatin1String("https"))
        return true;
    if (server.host().compare(QLatin1String("localhost"), Qt::CaseInsensitive) == 0)
        return true;
    const QHostAddress address(server.host());
    return !address.isNull() && address.isLoopback();
}

} // namespace veltra
