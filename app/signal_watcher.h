// SIGTERM, SIGINT and SIGHUP, and a session manager that goes away, end the
// program the same way as its end command: the handler only writes to a pipe,
// and the event loop picks that up.
#pragma once

#include <QObject>

class QSocketNotifier;

namespace veltra {

class TSignalWatcher : public QObject {
    Q_OBJECT
public:
    explicit TSignalWatcher(QObject *parent = nullptr);
    ~TSignalWatcher() override;
    // Set from the signal handler; for loops that run before the event loop.
    static bool Requested();

signals:
    void TerminationRequested();

private:
    QSocketNotifier *FNotifier = nullptr;
};

} // namespace veltra
