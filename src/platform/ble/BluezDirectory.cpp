/*
 * Takes one snapshot of BlueZ's objects over the system bus. ReadBluezObjects first checks that
 * the service is registered and an adapter exists, then makes one blocking call and hands each
 * returned object to TakeObject, which files it by the interfaces it carries. A missing adapter
 * gives empty lists and a failed or late reply gives an empty optional, so a caller can tell the
 * two apart.
 */
#include "BluezDirectory.h"

#include <QBluetoothLocalDevice>
#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDBusReply>
#include <QVariantMap>

namespace velqor::ble {

namespace {

const QString kBluez = QStringLiteral("org.bluez");

bool AdapterPresent() {
    QDBusConnection bus = QDBusConnection::systemBus();
    if (!bus.isConnected() || !bus.interface())
        return false;
    const QDBusReply<bool> registered = bus.interface()->isServiceRegistered(kBluez);
    if (!registered.isValid() || !registered.value())
        return false;
    return !QBluetoothLocalDevice::allDevices().isEmpty();
}

void TakeObject(const QString& path, const QMap<QString, QVariantMap>& interfaces,
                BluezObjects& objects) {
    const auto device = interfaces.find(QStringLiteral("org.bluez.Device1"));
    if (device != interfaces.end()) {
        const QVariantMap& p = device.value();
        BluezDevice entry;
        entry.objectPath = path;
        // A property missing from the map reads as empty or false, so a device without a Modalias
        // still gets an entry, only without a PnP id.
        entry.address = p.value(QStringLiteral("Address")).toString().toUpper();
        entry.alias = p.value(QStringLiteral("Alias")).toString();
        entry.connected = p.value(QStringLiteral("Connected")).toBool();
        entry.servicesResolved = p.value(QStringLiteral("ServicesResolved")).toBool();
        entry.pnpId = ParseModalias(p.value(QStringLiteral("Modalias")).toString().toStdString());
        objects.devices.push_back(entry);
    }
    const auto service = interfaces.find(QStringLiteral("org.bluez.GattService1"));
    if (service != interfaces.end()) {
        const QVariantMap& p = service.value();
        // Device is the object path of the owning device, the same text as
        // BluezDevice::objectPath, and so ties the service to it.
        objects.services.push_back(
            {p.value(QStringLiteral("Device")).value<QDBusObjectPath>().path(),
             p.value(QStringLiteral("UUID")).toString()});
    }
}

} // namespace

std::optional<BluezObjects> ReadBluezObjects(int timeoutMs) {
    BluezObjects objects;
    if (!AdapterPresent())
        return objects;
    const QDBusMessage request = QDBusMessage::createMethodCall(
        kBluez, QStringLiteral("/"), QStringLiteral("org.freedesktop.DBus.ObjectManager"),
        QStringLiteral("GetManagedObjects"));
    const QDBusMessage reply = QDBusConnection::systemBus().call(request, QDBus::Block, timeoutMs);
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty())
        return std::nullopt;
    const QDBusArgument list = reply.arguments().constFirst().value<QDBusArgument>();
    list.beginMap();
    // The reply maps each object path to its interfaces, and each interface name to its
    // properties. Every pair has to be read between beginMapEntry and endMapEntry.
    while (!list.atEnd()) {
        QDBusObjectPath path;
        QMap<QString, QVariantMap> interfaces;
        list.beginMapEntry();
        list >> path >> interfaces;
        list.endMapEntry();
        TakeObject(path.path(), interfaces, objects);
    }
    list.endMap();
    return objects;
}

} // namespace velqor::ble
