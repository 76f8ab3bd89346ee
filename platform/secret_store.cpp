/*
 * Keeps secrets in a map that vanishes with the object. Each callback runs before its method
 * returns, after the map has changed.
 */
#include "platform/secret_store.h"

#include <map>

namespace veltra {

namespace {

class TMemorySecretStore final : public ISecretStore {
public:
    void Read(const std::string &key, TReadDone done) override
    {
        const auto it = FSecrets.find(key);
        // A stored empty secret is still returned as a value; only an absent key gives nullopt.
        done(it == FSecrets.end() ? std::nullopt : std::optional<std::string>(it->second), {});
    }
    void Write(const std::string &key, const std::string &secret, TDone done) override
    {
        FSecrets[key] = secret;
        done({});
    }
    void Remove(const std::string &key, TDone done) override
    {
        FSecrets.erase(key);
        done({});
    }

private:
    std::map<std::string, std::string> FSecrets;
};

} // namespace

std::unique_ptr<ISecretStore> CreateMemorySecretStore()
{
    return std::make_unique<TMemorySecretStore>();
}

} // namespace veltra
