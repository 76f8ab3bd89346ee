// Whether an address lies on the collection's server: a listing names its
// members by address, and an address on another server would otherwise
// receive our requests and be answered with the password.
#pragma once

#include <QUrl>

namespace veltra {

inline bool SameDavServer(const QUrl &collection, const QUrl &target)
{
    return target.scheme().compare(collection.scheme(), Qt::CaseInsensitive) == 0 &&
           target.host().compare(collection.host(), Qt::CaseInsensitive) == 0 &&
           target.port(target.scheme() == QLatin1String("https") ? 443 : 80) ==
               collection.port(collection.scheme() == QLatin1String("https") ? 443 : 80);
}

} // namespace veltra
