// Where the CalDAV account may go: only to the collection's server
// (dav_server.h), and its password only where nobody on the way can read it;
// a plain-http server would receive it readable to anyone on the way.
#pragma once

#include "platform/dav_server.h"

#include <QHostAddress>
#include <QUrl>

namespace veltra {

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
