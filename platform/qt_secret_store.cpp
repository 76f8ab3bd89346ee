/*
 * Keeps secrets in the desktop's keychain through QtKeychain. Each operation creates its own job
 * and passes it to Start with a handler that turns the job's error into the callback's arguments.
 * Nothing here waits: the callback runs when the job reports that it finished.
 */
#include "platform/media_module_parts.h"

#include <qt6keychain/keychain.h>

#include <QObject>
#include <QPointer>

namespace veltra {

namespace {

const QString kService = QStringLiteral("Veltra");

class TDesktopSecretStore final : public QObject, public ISecretStore {
public:
    void Read(const std::string &key, TReadDone done) override
    {
        auto *job = new QKeychain::ReadPasswordJob(kService, this);
        Start(job, key, [job, done = std::move(done)] {
            if (job->error() == QKeychain::NoError)
                done(job->textData().toStdString(), {});
            else if (job->error() == QKeychain::EntryNotFound)
                done(std::nullopt, {});
            else
                done(std::nullopt, job->errorString().toStdString());
        });
    }
    void Write(const std::string &key, const std::string &secret, TDone done) override
    {
        auto *job = new QKeychain::WritePasswordJob(kService, this);
        job->setTextData(QString::fromStdString(secret));
        Start(job, key, [job, done = std::move(done)] {
            done(job->error() == QKeychain::NoError ? std::string() : job->errorString().toStdString());
        });
    }
    void Remove(const std::string &key, TDone done) override
    {
        auto *job = new QKeychain::DeletePasswordJob(kService, this);
        Start(job, key, [job, done = std::move(done)] {
            // An entry that was not there counts as removed, so removing the same key twice
            // succeeds.
            const bool gone = job->error() == QKeychain::NoError || job->error() == QKeychain::EntryNotFound;
            done(gone ? std::string() : job->errorString().toStdString());
        });
    }

private:
    template <class F> void Start(QKeychain::Job *job, const std::string &key, F finished)
    {
        // The job deletes itself after finished, so the handlers can still read its result but
        // must not keep the pointer.
        job->setAutoDelete(true);
        // Without a usable keychain the job fails instead of storing the secret as plain text.
        job->setInsecureFallback(false);
        job->setKey(QString::fromStdString(key));
        // With the store as context, no callback comes once it is destroyed.
        connect(job, &QKeychain::Job::finished, this,
                [finished = std::move(finished)](QKeychain::Job *) { finished(); });
        job->start();
    }
};

} // namespace

ISecretStore *NewQtKeychainSecretStore()
{
    return new TDesktopSecretStore();
}

} // namespace veltra
