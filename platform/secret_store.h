// Passwords and other secrets, kept by the desktop's secret store and never in
// the program's own files. Asynchronous: the desktop may ask the person to
// unlock the store first, and the calendar must not wait for that.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace veltra {

class ISecretStore {
public:
    // nullopt with an empty error: there is no such secret.
    using TReadDone = std::function<void(const std::optional<std::string> &secret, const std::string &error)>;
    using TDone = std::function<void(const std::string &error)>; // empty: done
    virtual ~ISecretStore() = default;
    // Callbacks come on the caller's thread, at once or later.
    virtual void Read(const std::string &key, TReadDone done) = 0;
    virtual void Write(const std::string &key, const std::string &secret, TDone done) = 0;
    virtual void Remove(const std::string &key, TDone done) = 0;
};

// Kept in memory for the run: for tests, and where no secret store exists.
std::unique_ptr<ISecretStore> CreateMemorySecretStore();

// The desktop's secret store (the freedesktop secret service or KWallet);
// it never falls back to an unprotected file.
std::unique_ptr<ISecretStore> CreateDesktopSecretStore();

} // namespace veltra
