/*
 * Answers D-Bus calls for a whole GATT tree from one flat, constant attribute list, without an
 * object per node. handleMessage receives each call and sorts it by path: the advertisement first,
 * then the root's object listing, then a single attribute looked up with Find. Properties and
 * InterfaceOf turn an attribute into what BlueZ expects, both for the listing and for property
 * reads. Writes and subscription changes go to the owner's callbacks, and Notify sends values the
 * other way as a signal. RegisterGattServerTypes has to run before a listing is answered.
 */
#include "GattServer.h"

#include <QDBusArgument>
#include <QDBusMessage>
#include <QDBusMetaType>
#include <QDBusObjectPath>
#include <QDBusVariant>
#include <QMap>

namespace velqor::kernel {

namespace {

using InterfaceList = QMap<QString, QVariantMap>;
using ManagedObjects = QMap<QDBusObjectPath, InterfaceList>;

const QString kProperties = QStringLiteral("org.freedesktop.DBus.Properties");
const QString kObjectManager = QStringLiteral("org.freedesktop.DBus.ObjectManager");
const QString kAdvertisement = QStringLiteral("org.bluez.LEAdvertisement1");

} // namespace

void RegisterGattServerTypes() {
    // QtDBus can marshal these nested maps only once they are registered; without this the
    // GetManagedObjects replies could not be sent.
    qDBusRegisterMetaType<InterfaceList>();
    qDBusRegisterMetaType<ManagedObjects>();
}

// FullPath puts the slash between root and relative path, so root must not end in one and
// attribute paths must not start with one: "/app" and "service0/char1" give "/app/service0/char1".
GattServer::GattServer(QString root, std::vector<GattAttribute> attributes,
                       QVariantMap advertisement)
    : m_root(std::move(root))
    , m_attributes(std::move(attributes))
    , m_advertisement(std::move(advertisement)) {}

// The pointer leads into m_attributes, which is const, so it stays valid as long as the server
// lives. An unknown path gives nullptr.
const GattAttribute* GattServer::Find(const QString& objectPath) const {
    for (const GattAttribute& attribute : m_attributes) {
        if (FullPath(attribute.path) == objectPath) {
            return &attribute;
        }
    }
    return nullptr;
}

QString GattServer::InterfaceOf(const GattAttribute& attribute) const {
    switch (attribute.kind) {
    case GattAttribute::Kind::Service:
        return QStringLiteral("org.bluez.GattService1");
    case GattAttribute::Kind::Characteristic:
        return QStringLiteral("org.bluez.GattCharacteristic1");
    case GattAttribute::Kind::Descriptor:
        return QStringLiteral("org.bluez.GattDescriptor1");
    }
    return {};
}

QVariantMap GattServer::Properties(const GattAttribute& attribute) const {
    QVariantMap properties{{QStringLiteral("UUID"), attribute.uuid}};
    switch (attribute.kind) {
    case GattAttribute::Kind::Service:
        properties.insert(QStringLiteral("Primary"), true);
        break;
    case GattAttribute::Kind::Characteristic:
        // The parent is stored relative but sent as a full path, and as QDBusObjectPath so that it
        // travels as a D-Bus object path, not as a plain string.
        properties.insert(QStringLiteral("Service"),
                          QVariant::fromValue(QDBusObjectPath(FullPath(attribute.parent))));
        properties.insert(QStringLiteral("Flags"), attribute.flags);
        break;
    case GattAttribute::Kind::Descriptor:
        properties.insert(QStringLiteral("Characteristic"),
                          QVariant::fromValue(QDBusObjectPath(FullPath(attribute.parent))));
        properties.insert(QStringLiteral("Flags"), attribute.flags);
        break;
    }
    return properties;
}

void GattServer::Notify(QDBusConnection& bus, const QString& path, const QByteArray& value) {
    QDBusMessage signal = QDBusMessage::createSignal(FullPath(path), kProperties,
                                                     QStringLiteral("PropertiesChanged"));
    // PropertiesChanged carries the interface, the changed values and the names of invalidated
    // properties; the last list is empty because the new value is sent along. The stored attribute
    // is not touched, so ReadValue keeps answering the value given at construction.
    signal << QStringLiteral("org.bluez.GattCharacteristic1")
           << QVariantMap{{QStringLiteral("Value"), value}} << QStringList{};
    bus.send(signal);
}

QString GattServer::introspect(const QString&) const {
    return QStringLiteral("<interface name=\"%1\"/><interface name=\"%2\"/>")
        .arg(kObjectManager, kProperties);
}

bool GattServer::handleMessage(const QDBusMessage& message, const QDBusConnection& connection) {
    const QString path = message.path();
    const QString member = message.member();
    const QList<QVariant> arguments = message.arguments();
    // Returning true tells QtDBus that the call was handled, so it sends no error of its own.
    // Without values the reply is an empty acknowledgement.
    const auto reply = [&](const QList<QVariant>& values = {}) {
        connection.send(message.createReply(values));
        return true;
    };

    // The advertisement is not in m_attributes, so it must be handled before Find, which would
    // otherwise lead to the "no such attribute" error.
    if (path == AdvertisementPath()) {
        if (message.interface() == kObjectManager && member == QLatin1String("GetManagedObjects")) {
            ManagedObjects objects;
            objects.insert(QDBusObjectPath(path), InterfaceList{{kAdvertisement, m_advertisement}});
            return reply({QVariant::fromValue(objects)});
        }
        if (message.interface() == kProperties && member == QLatin1String("GetAll")) {
            return reply({m_advertisement});
        }
        if (message.interface() == kProperties && member == QLatin1String("Get") &&
            arguments.size() == 2) {
            // Get answers with a D-Bus variant, hence the QDBusVariant wrapper; argument 0 is the
            // interface and argument 1 the property name.
            return reply({QVariant::fromValue(
                QDBusVariant(m_advertisement.value(arguments.at(1).toString())))});
        }
        return reply(); // Release
    }

    if (path == m_root && member == QLatin1String("GetManagedObjects")) {
        ManagedObjects objects;
        for (const GattAttribute& attribute : m_attributes) {
            objects.insert(QDBusObjectPath(FullPath(attribute.path)),
                           InterfaceList{{InterfaceOf(attribute), Properties(attribute)}});
        }
        return reply({QVariant::fromValue(objects)});
    }

    const GattAttribute* attribute = Find(path);
    if (!attribute) {
        connection.send(message.createErrorReply(QStringLiteral("org.bluez.Error.Failed"),
                                                 QStringLiteral("no such attribute")));
        return true;
    }
    if (message.interface() == kProperties) {
        if (member == QLatin1String("GetAll")) {
            return reply({Properties(*attribute)});
        }
        if (member == QLatin1String("Get") && arguments.size() == 2) {
            return reply({QVariant::fromValue(
                QDBusVariant(Properties(*attribute).value(arguments.at(1).toString())))});
        }
        return reply();
    }
    if (member == QLatin1String("ReadValue")) {
        return reply({attribute->value});
    }
    if (member == QLatin1String("WriteValue") && !arguments.isEmpty()) {
        if (m_onWrite) {
            QString device;
            if (arguments.size() > 1) {
                // The options map arrives still marshalled inside a QDBusArgument and has to be
                // unpacked by qdbus_cast. If the options or their "device" entry are missing,
                // device stays empty.
                const QVariantMap options =
                    qdbus_cast<QVariantMap>(arguments.at(1).value<QDBusArgument>());
                device = options.value(QStringLiteral("device")).value<QDBusObjectPath>().path();
            }
            // Done leaves the switch for the empty reply below, Refused sends an error, and
            // Unanswered sends nothing yet still returns true, so the caller gets no answer at
            // all. With no handler set, a write is simply acknowledged.
            switch (m_onWrite(attribute->path, arguments.at(0).toByteArray(), device)) {
            case WriteAnswer::Done:
                break;
            case WriteAnswer::Refused:
                connection.send(message.createErrorReply(QStringLiteral("org.bluez.Error.Failed"),
                                                         QStringLiteral("the link is going")));
                return true;
            case WriteAnswer::Unanswered:
                return true;
            }
        }
        return reply();
    }
    if (member == QLatin1String("StartNotify") || member == QLatin1String("StopNotify")) {
        if (m_onNotify) {
            // The handler gets the relative path, the same form Notify takes, and runs before the
            // call is acknowledged.
            m_onNotify(attribute->path, member == QLatin1String("StartNotify"));
        }
        return reply();
    }
    return reply();
}

} // namespace velqor::kernel
