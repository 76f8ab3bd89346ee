// Qt's network information, inside the media module with the rest of Qt
// Network. The system's backend (NetworkManager, or GLib's monitor) is a
// plugin; without one there is nothing to watch.
#include "platform/media_module_parts.h"
#include "platform/network_watch.h"

#include <QNetworkInformation>
#include <QObject>

namespace veltra {

namespace {

class TQtNetworkWatch final : public INetworkWatch {
public:
    explicit TQtNetworkWatch(QNetworkInformation *info) : FInfo(info)
    {
        QObject::connect(info, &QNetworkInformation::reachabilityChanged, &FContext, [this] {
            const bool online = Online();
            if (online != FLast) {
                FLast = online;
                if (Changed)
                    Changed(online);
            }
        });
        FLast = Online();
    }

    bool Online() const override { return FInfo->reachability() != QNetworkInformation::Reachability::Disconnected; }

private:
    QNetworkInformation *FInfo;
    QObject FContext;
    bool FLast = true;
};

} // namespace

INetworkWatch *NewQtNetworkWatch()
{
    if (!QNetworkInformation::instance() &&
        !QNetworkInformation::loadBackendByFeatures(QNetworkInformation::Feature::Reachability))
        return nullptr;
    QNetworkInformation *info = QNetworkInformation::instance();
    if (!info || !info->supports(QNetworkInformation::Feature::Reachability))
        return nullptr;
    return new TQtNetworkWatch(info);
}

} // namespace veltra
