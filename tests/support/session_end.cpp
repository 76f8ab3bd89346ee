// A stand-in for a desktop's session manager: the end-to-end tests and
// bench/resident_cost.sh end the session through it as a logout does over
// the X session protocol. Every client is asked to save itself for a
// shutdown and, once it says it is done, told to die.
//
//   session_end READY_FILE
//
// Listens on a local socket only, writes the SESSION_MANAGER value to
// READY_FILE once it listens, and ends the session on SIGUSR1. Clients over
// any other transport are refused.
#include <X11/ICE/ICElib.h>
#include <X11/SM/SMlib.h>

#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

volatile sig_atomic_t EndAsked = 0;
volatile sig_atomic_t Stop = 0;

std::vector<SmsConn> Clients;
// Connections whose client said goodbye, closed by the loop that polls them.
std::vector<IceConn> Closing;

Bool OnlyLocal(char *hostName)
{
    return hostName && std::strncmp(hostName, "local/", 6) == 0 ? True : False;
}

void Say(const char *what)
{
    std::fprintf(stderr, "session_end: %s\n", what);
}

Status RegisterClient(SmsConn conn, SmPointer, char *)
{
    char *id = SmsGenerateClientID(conn);
    const Status ok = SmsRegisterClientReply(conn, id);
    std::free(id);
    Say("a client registered");
    return ok;
}

void SaveYourselfDone(SmsConn conn, SmPointer, Bool)
{
    Say("a client saved itself; telling it to die");
    SmsDie(conn);
}

void CloseConnection(SmsConn conn, SmPointer, int count, char **reasons)
{
    SmFreeReasons(count, reasons);
    Closing.push_back(SmsGetIceConnection(conn));
    SmsCleanUp(conn);
    std::erase(Clients, conn);
}

void SetProperties(SmsConn, SmPointer, int count, SmProp **props)
{
    for (int i = 0; i < count; ++i)
        SmFreeProperty(props[i]);
    std::free(props);
}

void DeleteProperties(SmsConn, SmPointer, int count, char **names)
{
    SmFreeReasons(count, names);
}

void GetProperties(SmsConn conn, SmPointer)
{
    SmsReturnProperties(conn, 0, nullptr);
}

void InteractRequest(SmsConn conn, SmPointer, int)
{
    SmsInteract(conn);
}

void InteractDone(SmsConn, SmPointer, Bool) {}
void SaveYourselfRequest(SmsConn, SmPointer, int, Bool, int, Bool, Bool) {}
void SaveYourselfPhase2Request(SmsConn conn, SmPointer)
{
    SmsSaveYourselfPhase2(conn);
}

Status NewClient(SmsConn conn, SmPointer, unsigned long *mask, SmsCallbacks *callbacks, char **)
{
    *mask = SmsRegisterClientProcMask | SmsInteractRequestProcMask | SmsInteractDoneProcMask |
            SmsSaveYourselfRequestProcMask | SmsSaveYourselfP2RequestProcMask | SmsSaveYourselfDoneProcMask |
            SmsCloseConnectionProcMask | SmsSetPropertiesProcMask | SmsDeletePropertiesProcMask |
            SmsGetPropertiesProcMask;
    callbacks->register_client.callback = RegisterClient;
    callbacks->interact_request.callback = InteractRequest;
    callbacks->interact_done.callback = InteractDone;
    callbacks->save_yourself_request.callback = SaveYourselfRequest;
    callbacks->save_yourself_phase2_request.callback = SaveYourselfPhase2Request;
    callbacks->save_yourself_done.callback = SaveYourselfDone;
    callbacks->close_connection.callback = CloseConnection;
    callbacks->set_properties.callback = SetProperties;
    callbacks->delete_properties.callback = DeleteProperties;
    callbacks->get_properties.callback = GetProperties;
    Clients.push_back(conn);
    return 1;
}

} // namespace

int main(int argc, char **argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: session_end READY_FILE\n");
        return 2;
    }
    struct sigaction end {};
    end.sa_handler = [](int) { EndAsked = 1; };
    sigaction(SIGUSR1, &end, nullptr);
    struct sigaction stop {};
    stop.sa_handler = [](int) { Stop = 1; };
    sigaction(SIGTERM, &stop, nullptr);
    sigaction(SIGINT, &stop, nullptr);

    // The library's own handler ends the process when a client's connection
    // breaks; the loop below closes that connection and goes on instead.
    IceSetIOErrorHandler([](IceConn) {});
    char error[256] = "";
    if (!SmsInitialize("veltra-bench", "1.0", NewClient, nullptr, OnlyLocal, sizeof error, error)) {
        std::fprintf(stderr, "session_end: %s\n", error);
        return 1;
    }
    int count = 0;
    IceListenObj *listeners = nullptr;
    if (!IceListenForConnections(&count, &listeners, sizeof error, error)) {
        std::fprintf(stderr, "session_end: %s\n", error);
        return 1;
    }
    // The library listens on every transport it knows; only the local socket
    // is kept, the others are shut down at once (no longer listening, still
    // the library's to close) so that nothing from the network reaches a
    // manager that trusts its callers.
    std::string address;
    std::vector<IceListenObj> local;
    for (int i = 0; i < count; ++i) {
        IceSetHostBasedAuthProc(listeners[i], OnlyLocal);
        char *id = IceGetListenConnectionString(listeners[i]);
        if (std::strncmp(id, "local/", 6) == 0) {
            if (address.empty())
                address = id;
            local.push_back(listeners[i]);
        } else {
            shutdown(IceGetListenConnectionNumber(listeners[i]), SHUT_RDWR);
        }
        std::free(id);
    }
    if (address.empty()) {
        Say("no local socket to listen on");
        return 1;
    }
    {
        const std::string ready = std::string(argv[1]) + ".tmp";
        FILE *f = std::fopen(ready.c_str(), "w");
        if (!f || std::fprintf(f, "%s\n", address.c_str()) < 0 || std::fclose(f) != 0 ||
            std::rename(ready.c_str(), argv[1]) != 0) {
            Say("cannot write the ready file");
            return 1;
        }
    }

    std::vector<IceConn> connections;
    bool ended = false;
    while (!Stop) {
        if (EndAsked && !ended) {
            ended = true;
            Say("ending the session");
            for (SmsConn c : Clients)
                SmsSaveYourself(c, SmSaveBoth, True, SmInteractStyleNone, False);
            for (SmsConn c : Clients)
                IceFlush(SmsGetIceConnection(c));
        }
        std::vector<pollfd> fds;
        fds.reserve(local.size() + connections.size());
        for (IceListenObj l : local)
            fds.push_back({IceGetListenConnectionNumber(l), POLLIN, 0});
        for (IceConn c : connections)
            fds.push_back({IceConnectionNumber(c), POLLIN, 0});
        if (poll(fds.data(), fds.size(), 200) < 0) {
            if (errno == EINTR)
                continue;
            return 1;
        }
        for (size_t i = 0; i < local.size(); ++i) {
            if (!(fds[i].revents & POLLIN))
                continue;
            IceAcceptStatus status;
            IceConn c = IceAcceptConnection(local[i], &status);
            if (!c)
                continue;
            IceConnectStatus cs;
            while ((cs = IceConnectionStatus(c)) == IceConnectPending)
                if (IceProcessMessages(c, nullptr, nullptr) == IceProcessMessagesIOError)
                    break;
            if (cs == IceConnectAccepted)
                connections.push_back(c);
            else
                IceCloseConnection(c);
        }
        std::vector<IceConn> gone;
        gone.swap(Closing);
        // Only the connections polled: the ones just accepted come after them.
        const size_t polled = fds.size() - local.size();
        for (size_t i = 0; i < polled; ++i) {
            if (!(fds[local.size() + i].revents & (POLLIN | POLLHUP | POLLERR)))
                continue;
            if (IceProcessMessages(connections[i], nullptr, nullptr) == IceProcessMessagesIOError)
                gone.push_back(connections[i]);
        }
        for (IceConn c : gone) {
            if (std::find(connections.begin(), connections.end(), c) == connections.end())
                continue;
            const auto client =
                std::find_if(Clients.begin(), Clients.end(), [c](SmsConn s) { return SmsGetIceConnection(s) == c; });
            if (client != Clients.end()) {
                SmsCleanUp(*client);
                Clients.erase(client);
            }
            IceSetShutdownNegotiation(c, False);
            IceCloseConnection(c);
            std::erase(connections, c);
        }
    }
    for (SmsConn c : Clients)
        SmsCleanUp(c);
    for (IceConn c : connections) {
        IceSetShutdownNegotiation(c, False);
        IceCloseConnection(c);
    }
    IceFreeListenObjs(count, listeners);
    return 0;
}
