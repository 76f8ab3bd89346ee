// Qt gives each network manager a thread and, when the manager goes, waits
// five seconds for it; a thread still busy then (reading a body a local test
// server never ends, say) is left to delete itself through the event loop
// once it finishes. If that is after the last event a test processes, the
// leak check reports Qt's thread as ours. Tests that talk over the network
// stop their servers and then call this before they end.
#pragma once

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QEvent>
#include <QFile>
#include <QThread>

namespace veltra::test {

inline bool NetworkThreadRunning()
{
    // The kernel keeps the first fifteen bytes of the thread's name.
    const QDir tasks(QStringLiteral("/proc/self/task"));
    for (const QString &task : tasks.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        QFile comm(tasks.filePath(task + QStringLiteral("/comm")));
        if (comm.open(QIODevice::ReadOnly) && comm.readAll().startsWith("QNetworkAccessM"))
            return true;
    }
    return false;
}

inline void WaitForNetworkThreadsToEnd(int ms = 60000)
{
    const QDeadlineTimer deadline(ms);
    while (NetworkThreadRunning() && !deadline.hasExpired()) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        QThread::msleep(10);
    }
    // The finished thread's own deleteLater is queued to this thread.
    for (int i = 0; i < 3; ++i) {
        QCoreApplication::processEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

} // namespace veltra::test
