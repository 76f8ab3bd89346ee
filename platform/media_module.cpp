/*
 * Hands out the media module's services and settles what callers get without it. The Create
 * functions fetch the module's table through MediaModule, which loads it on first use, and check
 * both the table and the entry they need. HTTP and CalDAV fall back to clients that answer every
 * request with an error, while the player, synthesiser, reading service and network watch come
 * back null, so their callers must test for that. The secret store is always an object, and it
 * turns to the module only at its first operation.
 */
#include "platform/media_module.h"

#include "platform/module_loader.h"

#include <QObject>
#include <QTimer>

// Defined when the module's code is linked into the program itself.
extern "C" const veltra::TMediaModule *VeltraMediaModule() __attribute__((weak));

namespace veltra {

namespace {

QString ModuleMissingText()
{
    return QStringLiteral("通信に必要な部品 (%1) が見つかりません。").arg(QLatin1String(kMediaModuleFile));
}

// Without the module every request fails, answered later like a real one.
class TNoHttpClient final : public IHttpClient {
public:
    void Get(const QUrl &, const THttpLimits &, TDone done) override { Answer(std::move(done)); }
    void Head(const QUrl &, const THttpLimits &, TRedirectRule, TDone done) override { Answer(std::move(done)); }
    bool Busy() const override { return false; }
    // Pending answers are timers bound to this object. Replacing it destroys the old one, and Qt
    // then drops its timers, so their callbacks never run; the new object serves later requests.
    // Destroying the client cancels them in the same way.
    void Abort() override { FContext = std::make_unique<QObject>(); }
    void AddCaCertificates(const QByteArray &) override {}

private:
    void Answer(TDone done)
    {
        // A zero timer fires only once control is back in the event loop, so `done` is never
        // called from inside Get or Head.
        QTimer::singleShot(0, FContext.get(), [done = std::move(done)] {
            THttpResult r;
            r.ErrorText = ModuleMissingText();
            done(r);
        });
    }
    std::unique_ptr<QObject> FContext = std::make_unique<QObject>();
};

// Answers like TNoHttpClient: through a zero timer bound to FContext, which Abort replaces to drop
// what is still waiting.
class TNoDavClient final : public IDavClient {
public:
    void SetAccount(const std::string &, const std::string &, const std::string &) override {}
    void Send(const TDavRequest &, TDone done) override
    {
        QTimer::singleShot(0, FContext.get(), [done = std::move(done)] {
            TDavAnswer a;
            a.ErrorText = ModuleMissingText().toStdString();
            done(a);
        });
    }
    void Abort() override { FContext = std::make_unique<QObject>(); }

private:
    std::unique_ptr<QObject> FContext = std::make_unique<QObject>();
};

// The desktop's store is reached through the module, loaded with the first
// secret asked for: a calendar that does not sync never loads it.
class TModuleSecretStore final : public ISecretStore {
public:
    void Read(const std::string &key, TReadDone done) override
    {
        if (ISecretStore *s = Store())
            s->Read(key, std::move(done));
        else
            done(std::nullopt, ModuleMissingText().toStdString());
    }
    void Write(const std::string &key, const std::string &secret, TDone done) override
    {
        if (ISecretStore *s = Store())
            s->Write(key, secret, std::move(done));
        else
            done(ModuleMissingText().toStdString());
    }
    void Remove(const std::string &key, TDone done) override
    {
        if (ISecretStore *s = Store())
            s->Remove(key, std::move(done));
        else
            done(ModuleMissingText().toStdString());
    }

private:
    // Keeps the store once one was made. After a null it asks again at the next operation, which
    // costs little because MediaModule does not repeat a failed load.
    ISecretStore *Store()
    {
        if (!FStore) {
            const TMediaModule *m = MediaModule();
            FStore.reset(m && m->NewDesktopSecretStore ? m->NewDesktopSecretStore() : nullptr);
        }
        return FStore.get();
    }
    std::unique_ptr<ISecretStore> FStore;
};

} // namespace

// The entry is declared weak, so its address is null unless the module's code is linked in;
// LoadModule uses that to choose between calling it directly and opening the file.
const TMediaModule *MediaModule()
{
    // Tried once: a missing module stays missing for the run.
    static const TMediaModule *const module =
        LoadModule(VeltraMediaModule, kMediaModuleFile, "VeltraMediaModule", "no forecast, version check or speech");
    return module;
}

std::unique_ptr<IHttpClient> CreateHttpClient()
{
    const TMediaModule *m = MediaModule();
    if (IHttpClient *client = m && m->NewHttpClient ? m->NewHttpClient() : nullptr)
        return std::unique_ptr<IHttpClient>(client);
    return std::make_unique<TNoHttpClient>();
}

std::unique_ptr<ISoundPlayer> CreateSoundPlayer()
{
    const TMediaModule *m = MediaModule();
    return std::unique_ptr<ISoundPlayer>(m && m->NewSoundPlayer ? m->NewSoundPlayer() : nullptr);
}

std::unique_ptr<ISpeechSynthesiser> CreateEspeakSynthesiser()
{
    const TMediaModule *m = MediaModule();
    return std::unique_ptr<ISpeechSynthesiser>(m && m->NewEspeakSynthesiser ? m->NewEspeakSynthesiser() : nullptr);
}

std::unique_ptr<IReadingService> CreateMecabReadingService()
{
    const TMediaModule *m = MediaModule();
    return std::unique_ptr<IReadingService>(m && m->NewReadingService ? m->NewReadingService() : nullptr);
}

std::unique_ptr<INetworkWatch> CreateNetworkWatch()
{
    const TMediaModule *m = MediaModule();
    return std::unique_ptr<INetworkWatch>(m && m->NewNetworkWatch ? m->NewNetworkWatch() : nullptr);
}

std::unique_ptr<IDavClient> CreateDavClient()
{
    const TMediaModule *m = MediaModule();
    if (IDavClient *client = m && m->NewDavClient ? m->NewDavClient() : nullptr)
        return std::unique_ptr<IDavClient>(client);
    return std::make_unique<TNoDavClient>();
}

// Creating the store does not load the module; only Read, Write or Remove does.
std::unique_ptr<ISecretStore> CreateDesktopSecretStore()
{
    return std::make_unique<TModuleSecretStore>();
}

std::string DrawSvgAsPng(const std::string &svg, int width, int height)
{
    const TMediaModule *m = MediaModule();
    std::string png;
    // A drawing that failed may have left bytes behind; clearing them keeps an empty result as the
    // sign of failure.
    if (!m || !m->DrawSvgAsPng || !m->DrawSvgAsPng(svg, width, height, png))
        png.clear();
    return png;
}

} // namespace veltra
