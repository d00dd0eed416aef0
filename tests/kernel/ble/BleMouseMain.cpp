// A Bluetooth LE mouse of one model on a BlueZ adapter, for the test VM:
//   velqor-ble-mouse --model N --adapter hciX --record FILE
//   velqor-ble-mouse --model N --product-id      (prints the model's Bluetooth product id)
// It advertises with the model's name, serves the vendor service (0xFEE3 written, 0xFEE4
// notified), the HID service with a mouse report map and the Device Information PnP id
// (vendor 0x045E, the model's Bluetooth product id), so that the host's BlueZ makes a HID node
// for it. It appends to FILE one line per event: "registered", "subscribe", "unsubscribe",
// "write <hex>", "notify <hex>", "drop", "held", "refused" (a write of a dropped link). While
// subscribed it reports its battery every two seconds, as the emulated mouse does. Commands on
// standard input, one per line:
//   battery PERCENT   dpi LEVEL   quit
//   hold              records the next write and never answers it ("held")
//   drop              ends the link to the host now
//   drops COUNT AT    ends the link COUNT times, each at a write of the connection since the
//                     last drop (or since now): at its 1st, 2nd, ... AT-th write in turn
// It registers again whenever bluetoothd comes back.

#include "GattServer.h"
#include "emulator/MouseReports.h"
#include "model/ModelTable.h"

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDBusPendingCallWatcher>
#include <QDBusServiceWatcher>
#include <QDBusVariant>
#include <QFile>
#include <QSocketNotifier>
#include <QTimer>
#include <algorithm>
#include <cstdio>
#include <functional>
#include <unistd.h>
#include <utility>

namespace velqor::kernel {
namespace {

const QString kBluez = QStringLiteral("org.bluez");
constexpr const char* kWritePath = "service0/char0";
constexpr const char* kNotifyPath = "service0/char1";

QString Uuid16(std::uint16_t value) {
    return QStringLiteral("0000%1-0000-1000-8000-00805f9b34fb").arg(value, 4, 16, QLatin1Char('0'));
}

// A mouse with three buttons, X, Y and a wheel, in report 1.
const QByteArray kReportMap =
    QByteArray::fromHex("05010902a10185010901a1000509190129031500250195037501"
                        "810295017505810305010930093109381581257f750895038106"
                        "c0c0");

std::vector<GattAttribute> MouseAttributes(const ModelDescriptor& model) {
    using Kind = GattAttribute::Kind;
    const char pnpId[] = {0x02,
                          0x5E,
                          0x04,
                          static_cast<char>(model.blePid & 0xFF),
                          static_cast<char>(model.blePid >> 8),
                          0x01,
                          0x00};
    return {
        {Kind::Service, "service0", {}, Uuid16(0xFEE0), {}, {}},
        {Kind::Characteristic, kWritePath, "service0", Uuid16(0xFEE3), {"write"}, {}},
        {Kind::Characteristic, kNotifyPath, "service0", Uuid16(0xFEE4), {"notify"}, {}},
        {Kind::Service, "service1", {}, Uuid16(0x180A), {}, {}},
        {Kind::Characteristic,
         "service1/char0",
         "service1",
         Uuid16(0x2A50),
         {"read"},
         QByteArray(pnpId, sizeof pnpId)},
        {Kind::Service, "service2", {}, Uuid16(0x1812), {}, {}},
        {Kind::Characteristic,
         "service2/char0",
         "service2",
         Uuid16(0x2A4A),
         {"read"},
         QByteArray::fromHex("11010002")},
        {Kind::Characteristic, "service2/char1", "service2", Uuid16(0x2A4B), {"read"}, kReportMap},
        {Kind::Characteristic,
         "service2/char2",
         "service2",
         Uuid16(0x2A4D),
         {"read", "notify"},
         QByteArray(4, '\0')},
        {Kind::Descriptor,
         "service2/char2/desc0",
         "service2/char2",
         Uuid16(0x2908),
         {"read"},
         QByteArray::fromHex("0101")},
        {Kind::Characteristic,
         "service2/char3",
         "service2",
         Uuid16(0x2A4C),
         {"write-without-response"},
         {}},
        {Kind::Characteristic,
         "service2/char4",
         "service2",
         Uuid16(0x2A4E),
         {"read", "write-without-response"},
         QByteArray::fromHex("01")},
    };
}

QVariantMap Advertisement(const ModelDescriptor& model) {
    return {
        {QStringLiteral("Type"), QStringLiteral("peripheral")},
        {QStringLiteral("ServiceUUIDs"), QStringList{QStringLiteral("1812")}},
        {QStringLiteral("LocalName"),
         QString::fromUtf8(model.displayName.data(),
                           static_cast<qsizetype>(model.displayName.size()))},
        {QStringLiteral("Appearance"), QVariant::fromValue<quint16>(0x03C2)}, // mouse
        {QStringLiteral("Discoverable"), true},
    };
}

class BleMouse {
public:
    BleMouse(const ModelDescriptor& model, QString adapter, const QString& recordFile)
        : m_model(model)
        , m_adapterPath(QStringLiteral("/org/bluez/") + adapter)
        , m_bus(QDBusConnection::systemBus())
        , m_server(QStringLiteral("/velqor/mouse"), MouseAttributes(model), Advertisement(model))
        , m_record(recordFile)
        , m_bluez(kBluez, m_bus, QDBusServiceWatcher::WatchForRegistration) {
        m_record.open(QIODevice::Append | QIODevice::Text);
        m_server.OnWrite(
            [this](const QString& path, const QByteArray& value, const QString& device) {
                using Answer = GattServer::WriteAnswer;
                if (path != QLatin1String(kWritePath)) {
                    return Answer::Done;
                }
                if (m_dropping && !(m_droppedLinkGone && PeerConnected())) {
                    Record("refused");
                    return Answer::Refused;
                }
                m_dropping = false;
                Record("write " + value.toHex(' ').toUpper());
                if (!device.isEmpty()) {
                    m_peer = device;
                }
                if (std::exchange(m_holdNextWrite, false)) {
                    Record("held");
                    return Answer::Unanswered;
                }
                CountWriteTowardsDrop();
                return Answer::Done;
            });
        m_server.OnNotifyChange([this](const QString& path, bool on) {
            if (path == QLatin1String(kNotifyPath)) {
                m_subscribed = on;
                Record(on ? "subscribe" : "unsubscribe");
            }
        });
        QObject::connect(&m_bluez, &QDBusServiceWatcher::serviceRegistered, [this] {
            m_subscribed = false; // a new bluetoothd: nobody is subscribed
            Register();
        });
        QObject::connect(&m_reports, &QTimer::timeout, [this] {
            SendEvent(m_model.batteryEventType, emulator::BatteryReportValue(false));
        });
        m_reports.start(static_cast<int>(emulator::kBatteryReportPeriodMs));
    }

    bool Start() {
        RegisterGattServerTypes();
        if (!m_bus.registerVirtualObject(m_server.RootPath(), &m_server,
                                         QDBusConnection::SubPath)) {
            std::fprintf(stderr, "velqor-ble-mouse: %s\n", qPrintable(m_bus.lastError().message()));
            return false;
        }
        Register();
        return true;
    }

    void Command(const QString& line) {
        const QStringList words = line.split(QLatin1Char(' '), Qt::SkipEmptyParts);
        if (words.isEmpty()) {
            return;
        }
        if (words[0] == QLatin1String("battery") && words.size() == 2) {
            SendEvent(
                m_model.batteryEventType,
                emulator::BatteryReportValue(false, static_cast<std::uint8_t>(words[1].toUInt())));
        } else if (words[0] == QLatin1String("dpi") && words.size() == 2) {
            SendEvent(EVT_DPI_LEVEL, static_cast<std::uint16_t>(words[1].toUInt()));
        } else if (words[0] == QLatin1String("hold") && words.size() == 1) {
            m_holdNextWrite = true;
        } else if (words[0] == QLatin1String("drop") && words.size() == 1) {
            Drop();
        } else if (words[0] == QLatin1String("drops") && words.size() == 3) {
            m_dropsLeft = words[1].toInt();
            m_dropAt = std::max(1, words[2].toInt());
            m_dropsDone = 0;
            m_writesSinceDrop = 0;
        } else if (words[0] == QLatin1String("quit")) {
            QCoreApplication::quit();
        }
    }

private:
    // The k-th drop of a "drops" command comes at write ((k - 1) mod AT) + 1 of its connection.
    void CountWriteTowardsDrop() {
        if (m_dropsLeft <= 0 || ++m_writesSinceDrop < m_dropsDone % m_dropAt + 1) {
            return;
        }
        --m_dropsLeft;
        ++m_dropsDone;
        m_writesSinceDrop = 0;
        Drop();
    }

    // The link ends as if the mouse had gone out of range; the host may connect again. Writes
    // are refused until the old link is gone and a new one is up: bluetoothd passes on writes
    // of the old link until it answers the disconnection, and some even after that, which then
    // find the host's device disconnected.
    void Drop() {
        if (m_peer.isEmpty()) {
            std::fprintf(stderr, "velqor-ble-mouse: drop: no host has written yet\n");
            return;
        }
        Record("drop");
        m_dropping = true;
        m_droppedLinkGone = false;
        Call(m_peer, QStringLiteral("org.bluez.Device1"), QStringLiteral("Disconnect"), {}, "drop",
             [this](bool) { m_droppedLinkGone = true; });
    }

    // Asked at the moment of a write: bluetoothd can announce a new link's "Connected" only after
    // it has passed on the link's first writes.
    bool PeerConnected() {
        QDBusMessage get = QDBusMessage::createMethodCall(
            kBluez, m_peer, QStringLiteral("org.freedesktop.DBus.Properties"),
            QStringLiteral("Get"));
        get.setArguments({QStringLiteral("org.bluez.Device1"), QStringLiteral("Connected")});
        const QDBusMessage reply = m_bus.call(get, QDBus::Block, 2000);
        return reply.type() == QDBusMessage::ReplyMessage && !reply.arguments().isEmpty() &&
               reply.arguments().at(0).value<QDBusVariant>().variant().toBool();
    }

    void Record(const QByteArray& line) {
        m_record.write(line + '\n');
        m_record.flush();
    }

    // An event notified on 0xFEE4; none is sent before the client configuration is written.
    void SendEvent(std::uint8_t type, std::uint16_t value) {
        if (!m_subscribed) {
            return;
        }
        const auto bytes = emulator::EventBytes(m_model, type, value);
        const QByteArray notification(reinterpret_cast<const char*>(bytes.data()), bytes.size());
        m_server.Notify(m_bus, QLatin1String(kNotifyPath), notification);
        Record("notify " + notification.toHex(' ').toUpper());
    }

    // `finished` is told whether the call succeeded (or found the object there already).
    void Call(const QString& path, const QString& interface, const QString& method,
              const QList<QVariant>& arguments, const char* what,
              std::function<void(bool)> finished = {}) {
        QDBusMessage call = QDBusMessage::createMethodCall(kBluez, path, interface, method);
        call.setArguments(arguments);
        auto* watcher = new QDBusPendingCallWatcher(m_bus.asyncCall(call, 10000));
        QObject::connect(watcher, &QDBusPendingCallWatcher::finished, [=] {
            const bool ok =
                !watcher->isError() ||
                watcher->error().name() == QLatin1String("org.bluez.Error.AlreadyExists");
            if (watcher->isError()) {
                std::fprintf(stderr, "velqor-ble-mouse: %s: %s %s\n", what,
                             qPrintable(watcher->error().name()),
                             qPrintable(watcher->error().message()));
            }
            if (finished) {
                finished(ok);
            }
            watcher->deleteLater();
        });
    }

    void SetAdapter(const QString& name, const QVariant& value) {
        Call(m_adapterPath, QStringLiteral("org.freedesktop.DBus.Properties"),
             QStringLiteral("Set"),
             {QStringLiteral("org.bluez.Adapter1"), name, QVariant::fromValue(QDBusVariant(value))},
             "adapter");
    }

    // The adapter takes the mouse's name, the service tree goes up, and only then the
    // advertisement, so that no host connects to a mouse without its services. Until the adapter
    // is up its managers are missing, so a refused registration is tried again, every half
    // second for up to 20 s.
    void Register() {
        SetAdapter(QStringLiteral("Alias"),
                   Advertisement(m_model).value(QStringLiteral("LocalName")));
        SetAdapter(QStringLiteral("Powered"), true);
        Call(m_adapterPath, QStringLiteral("org.bluez.GattManager1"),
             QStringLiteral("RegisterApplication"),
             {QVariant::fromValue(QDBusObjectPath(m_server.RootPath())), QVariantMap{}},
             "application", [this](bool ok) {
                 if (!ok) {
                     return RegisterAgain();
                 }
                 Call(m_adapterPath, QStringLiteral("org.bluez.LEAdvertisingManager1"),
                      QStringLiteral("RegisterAdvertisement"),
                      {QVariant::fromValue(QDBusObjectPath(m_server.AdvertisementPath())),
                       QVariantMap{}},
                      "advertisement", [this](bool advertised) {
                          if (!advertised) {
                              return RegisterAgain();
                          }
                          m_registerTries = 0;
                          Record("registered");
                      });
             });
    }

    void RegisterAgain() {
        if (++m_registerTries < 40) {
            QTimer::singleShot(500, [this] { Register(); });
        }
    }

    const ModelDescriptor& m_model;
    const QString m_adapterPath;
    QDBusConnection m_bus;
    GattServer m_server;
    QFile m_record;
    QDBusServiceWatcher m_bluez;
    QTimer m_reports;
    bool m_subscribed = false;
    QString m_peer; // the host's device object on the mouse's adapter
    int m_dropsLeft = 0;
    int m_dropAt = 0;
    int m_dropsDone = 0;
    int m_writesSinceDrop = 0;
    bool m_dropping = false;
    bool m_droppedLinkGone = false; // bluetoothd has answered the drop's disconnection
    bool m_holdNextWrite = false;
    int m_registerTries = 0;
};

} // namespace
} // namespace velqor::kernel

int main(int argc, char* argv[]) {
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    const auto option = [&](const char* name) {
        const qsizetype at = args.indexOf(QLatin1String(name));
        return at >= 0 && at + 1 < args.size() ? args.at(at + 1) : QString();
    };
    const velqor::ModelDescriptor* model = velqor::ModelByNumber(option("--model").toInt());
    if (model && args.contains(QLatin1String("--product-id"))) {
        std::printf("%04X\n", static_cast<unsigned>(model->blePid));
        return 0;
    }
    const QString adapter = option("--adapter");
    const QString record = option("--record");
    if (!model || adapter.isEmpty() || record.isEmpty()) {
        std::fprintf(stderr, "usage: velqor-ble-mouse --model N --adapter hciX --record FILE\n"
                             "       velqor-ble-mouse --model N --product-id\n");
        return 64;
    }
    velqor::kernel::BleMouse mouse(*model, adapter, record);
    if (!mouse.Start()) {
        return 1;
    }
    QSocketNotifier input(STDIN_FILENO, QSocketNotifier::Read);
    QByteArray pending;
    QObject::connect(&input, &QSocketNotifier::activated, [&] {
        char buffer[512];
        const ssize_t n = ::read(STDIN_FILENO, buffer, sizeof buffer);
        if (n <= 0) {
            input.setEnabled(false);
            return;
        }
        pending.append(buffer, n);
        for (qsizetype end; (end = pending.indexOf('\n')) >= 0; pending.remove(0, end + 1)) {
            mouse.Command(QString::fromUtf8(pending.left(end)).trimmed());
        }
    });
    return app.exec();
}
