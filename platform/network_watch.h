// Whether the machine is online, as far as the system can tell, and word when
// that changes: a forecast that failed while offline is fetched again as soon
// as the network is back instead of an hour later.
#pragma once

#include <functional>
#include <memory>

namespace veltra {

class INetworkWatch {
public:
    virtual ~INetworkWatch() = default;
    // False only when the system says the network is down.
    virtual bool Online() const = 0;
    // Called on the object's thread when the answer of Online() changes.
    std::function<void(bool online)> Changed;
};

// Null when the system has no way to tell (no network-information backend,
// or no media module).
std::unique_ptr<INetworkWatch> CreateNetworkWatch();

} // namespace veltra
