#pragma once

// A GATT server of our own on BlueZ's D-Bus API: a tree of services, characteristics and
// descriptors under one object path, served to bluetoothd (ObjectManager, Properties, and the
// value calls), plus one LE advertisement beside it. Every call BlueZ makes on the tree is
// handed to the owner through the callbacks.

#include <QDBusConnection>
#include <QDBusVirtualObject>
#include <QStringList>
#include <QVariantMap>
#include <functional>
#include <vector>

namespace velqor::kernel {

struct GattAttribute {
    enum class Kind { Service, Characteristic, Descriptor };
    Kind kind;
    QString path;   // relative to the server's root, e.g. "service0/char1"
    QString parent; // relative path of the service or characteristic; empty for a service
    QString uuid;   // "0000fee3-0000-1000-8000-00805f9b34fb"
    QStringList flags;
    QByteArray value; // what a read answers
};

class GattServer final : public QDBusVirtualObject {
public:
    enum class WriteAnswer { Done, Refused, Unanswered };
    // `device`: the object path of the peer that wrote, as BlueZ names it.
    using WriteHandler = std::function<WriteAnswer(const QString& path, const QByteArray& value,
                                                   const QString& device)>;
    using NotifyHandler = std::function<void(const QString& path, bool on)>;

    GattServer(QString root, std::vector<GattAttribute> attributes, QVariantMap advertisement);

    QString RootPath() const { return m_root; }
    QString AdvertisementPath() const { return m_root + QStringLiteral("/advertisement"); }

    void OnWrite(WriteHandler handler) { m_onWrite = std::move(handler); }
    void OnNotifyChange(NotifyHandler handler) { m_onNotify = std::move(handler); }

    // Sends a value-changed notification of the characteristic at the relative path.
    void Notify(QDBusConnection& bus, const QString& path, const QByteArray& value);

    QString introspect(const QString& path) const override;
    bool handleMessage(const QDBusMessage& message, const QDBusConnection& connection) override;

private:
    const GattAttribute* Find(const QString& objectPath) const;
    QVariantMap Properties(const GattAttribute& attribute) const;
    QString InterfaceOf(const GattAttribute& attribute) const;
    QString FullPath(const QString& relative) const { return m_root + QLatin1Char('/') + relative; }

    const QString m_root;
    const std::vector<GattAttribute> m_attributes;
    const QVariantMap m_advertisement;
    WriteHandler m_onWrite;
    NotifyHandler m_onNotify;
};

// Registers the types BlueZ's ObjectManager reply needs; once per process.
void RegisterGattServerTypes();

} // namespace velqor::kernel
