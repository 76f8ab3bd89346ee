#include "app/signal_watcher.h"

#include <QSocketNotifier>

#include <X11/ICE/ICElib.h>

#include <csignal>
#include <fcntl.h>
#include <unistd.h>

namespace veltra {
namespace {

int gPipe[2] = {-1, -1};
volatile std::sig_atomic_t gRequested = 0;

void OnSignal(int)
{
    gRequested = 1;
    const char c = 1;
    // Only async-signal-safe calls here; a full pipe already wakes the loop.
    [[maybe_unused]] const ssize_t n = ::write(gPipe[1], &c, 1);
}

// The session manager's connection broke: it ended or crashed, mostly at a
// logout. The library's own handler would exit() on the spot, before the
// layout and any unsaved editor text are stored; this ends the program the
// way SIGTERM does instead. It stays installed after the watcher is gone
// (the pipe is closed then and the write fails harmlessly), since the
// toolkit closes the broken connection once more when the program ends.
void OnSessionManagerLost(IceConn)
{
    OnSignal(0);
}

} // namespace

TSignalWatcher::TSignalWatcher(QObject *parent) : QObject(parent)
{
    if (::pipe2(gPipe, O_CLOEXEC | O_NONBLOCK) != 0)
        return;
    FNotifier = new QSocketNotifier(gPipe[0], QSocketNotifier::Read, this);
    connect(FNotifier, &QSocketNotifier::activated, this, [this] {
        char buf[16];
        while (::read(gPipe[0], buf, sizeof buf) > 0) {
        }
        emit TerminationRequested();
    });
    struct sigaction sa {};
    sa.sa_handler = OnSignal;
    sigemptyset(&sa.sa_mask);
    sa.sa_flags = SA_RESTART;
    ::sigaction(SIGTERM, &sa, nullptr);
    ::sigaction(SIGINT, &sa, nullptr);
    // The terminal that started the program was closed: an end like any other.
    ::sigaction(SIGHUP, &sa, nullptr);
    IceSetIOErrorHandler(OnSessionManagerLost);
}

TSignalWatcher::~TSignalWatcher()
{
    // The handlers go before the pipe is closed, so none writes to a closed descriptor.
    std::signal(SIGTERM, SIG_DFL);
    std::signal(SIGINT, SIG_DFL);
    std::signal(SIGHUP, SIG_DFL);
    delete FNotifier;
    FNotifier = nullptr;
    for (int &fd : gPipe) {
        if (fd >= 0)
            ::close(fd);
        fd = -1;
    }
}

bool TSignalWatcher::Requested()
{
    return gRequested != 0;
}

} // namespace veltra
