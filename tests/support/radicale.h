// A CalDAV server for tests: Radicale on loopback with plain-text passwords
// and one calendar "alice/cal", its storage in a folder of the test; it can
// be killed and started again on the same port and storage.
#pragma once

#include <QElapsedTimer>
#include <QProcess>
#include <QStandardPaths>

#include <arpa/inet.h>
#include <filesystem>
#include <fstream>
#include <netinet/in.h>
#include <string>
#include <sys/socket.h>
#include <unistd.h>

namespace veltra::test {

inline constexpr const char *kRadicaleUser = "alice";
inline constexpr const char *kRadicalePassword = "s3cret-pa55";

inline bool RadicaleInstalled()
{
    return !QStandardPaths::findExecutable(QStringLiteral("radicale")).isEmpty();
}

inline int FreePort()
{
    const int s = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t len = sizeof a;
    if (::bind(s, reinterpret_cast<sockaddr *>(&a), sizeof a) != 0 ||
        ::getsockname(s, reinterpret_cast<sockaddr *>(&a), &len) != 0)
        a.sin_port = 0; // the server's start then fails and says so

    ::close(s);
    return ntohs(a.sin_port);
}

inline bool Accepts(int port)
{
    const int s = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(static_cast<std::uint16_t>(port));
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    const bool ok = ::connect(s, reinterpret_cast<sockaddr *>(&a), sizeof a) == 0;
    ::close(s);
    return ok;
}

// The server with plain-text passwords and one calendar, its storage in a
// folder of the test; it can be killed and started again on the same port
// and storage.
class TRadicale {
public:
    explicit TRadicale(const std::string &root) : FRoot(root), FPort(FreePort())
    {
        std::filesystem::create_directories(FRoot + "/collections/collection-root/alice/cal");
        std::ofstream(FRoot + "/collections/collection-root/alice/cal/.Radicale.props") << R"({"tag": "VCALENDAR"})";
        std::ofstream(FRoot + "/users") << kRadicaleUser << ":" << kRadicalePassword << "\n";
        std::ofstream(FRoot + "/config") << "[server]\nhosts = 127.0.0.1:" << FPort
                                         << "\n[auth]\ntype = htpasswd\nhtpasswd_filename = " << FRoot
                                         << "/users\nhtpasswd_encryption = plain\n"
                                            "[rights]\ntype = owner_only\n"
                                            "[storage]\nfilesystem_folder = "
                                         << FRoot << "/collections\n[logging]\nlevel = warning\n";
    }
    ~TRadicale() { Kill(); }

    bool Start()
    {
        FProcess.setProgram(QStandardPaths::findExecutable(QStringLiteral("radicale")));
        FProcess.setArguments({QStringLiteral("--config"), QString::fromStdString(FRoot + "/config")});
        FProcess.setProcessChannelMode(QProcess::ForwardedChannels);
        FProcess.start();
        if (!FProcess.waitForStarted(10000))
            return false;
        QElapsedTimer t;
        t.start();
        while (t.elapsed() < 20000) {
            if (Accepts(FPort))
                return true;
            if (FProcess.state() != QProcess::Running)
                return false;
            ::usleep(50000);
        }
        return false;
    }
    void Kill()
    {
        if (FProcess.state() == QProcess::NotRunning)
            return;
        FProcess.kill();
        FProcess.waitForFinished(10000);
    }
    // Where the server keeps the calendar's resources.
    std::string CalendarFolder() const { return FRoot + "/collections/collection-root/alice/cal"; }
    std::string Collection() const { return "http://127.0.0.1:" + std::to_string(FPort) + "/alice/cal/"; }

private:
    std::string FRoot;
    int FPort;
    QProcess FProcess;
};

} // namespace veltra::test
