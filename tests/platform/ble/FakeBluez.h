#pragma once

// A stand-in for BlueZ on a private bus: an adapter, devices with their modalias, GATT services,
// characteristics and descriptors, each with its D-Bus properties and methods. It records the
// writes, notification starts and disconnections it is asked for, and sends value changes.
// Its objects are served on the thread that creates it.

#include <QDBusConnection>
#include <QDBusObjectPath>
#include <QObject>
#include <QStringList>
#include <QVariantMap>
#include <map>
#include <memory>
#include <vector>

namespace velqor::ble::testing {

using InterfaceMap = QMap<QString, QVariantMap>;
using ManagedObjects = QMap<QDBusObjectPath, InterfaceMap>;

class FakeBluez {
public:
    struct Write {
        QString path;
        QByteArray value;
        QVariantMap options;
    };

    explicit FakeBluez(const QString& busAddress);
    ~FakeBluez();

    QString AddDevice(const QString& address, const QString& alias, bool connected,
                      const QString& modalias);
    QString AddService(const QString& device, const QString& name, const QString& uuid);
    QString AddCharacteristic(const QString& service, const QString& name, const QString& uuid,
                              const QStringList& flags);
    QString AddDescriptor(const QString& characteristic, const QString& name, const QString& uuid);
    // Claims "org.bluez" and serves every object added so far.
    bool Publish();

    // The device's connection comes or goes, as BlueZ reports it.
    void SetConnected(const QString& device, bool connected);
    // The characteristic's value changes, as a notification reports it.
    void Notify(const QString& characteristic, const QByteArray& value);

    ManagedObjects Objects() const;
    const std::vector<Write>& Writes() const { return m_writes; }
    int NotifyStarts() const { return m_notifyStarts; }
    int Disconnects() const { return m_disconnects; }

    // Called by the served objects.
    void RecordWrite(const QString& path, const QByteArray& value, const QVariantMap& options) {
        m_writes.push_back({path, value, options});
    }
    void RecordNotifyStart() { ++m_notifyStarts; }
    void RecordDisconnect() { ++m_disconnects; }
    QVariantMap& Properties(const QString& path, const QString& interface) {
        return m_objects[path].second[interface];
    }

private:
    void SendPropertiesChanged(const QString& path, const QString& interface,
                               const QVariantMap& changed);
    QString Add(const QString& path, const QString& interface, QVariantMap properties);

    QDBusConnection m_connection;
    std::map<QString, std::pair<std::unique_ptr<QObject>, InterfaceMap>> m_objects;
    std::unique_ptr<QObject> m_root;
    std::vector<Write> m_writes;
    int m_notifyStarts = 0;
    int m_disconnects = 0;
};

// Creates the test program's QCoreApplication once.
void EnsureCoreApplication();

// Starts a dbus-daemon of its own and makes it this process's system bus. Call once, after the
// QCoreApplication exists and before anything has used the system bus; empty when no daemon.
QString StartPrivateSystemBus();
void StopPrivateSystemBus();

// Runs `work` on another thread while this thread serves the stand-in.
void WhileServing(const std::function<void()>& work);

} // namespace velqor::ble::testing
