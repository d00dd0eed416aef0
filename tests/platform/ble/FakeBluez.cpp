/*
 * Serves a BlueZ-shaped object tree on D-Bus through Qt adaptors. The m_objects map is the single
 * store behind it: adaptors look their properties up there on each read, GetManagedObjects returns
 * a copy of it, and value changes are stored before they are signalled. Build the tree parent
 * first, since each Add function returns the path its children need, then call Publish. Incoming
 * calls are answered only while the serving thread runs an event loop, which WhileServing provides
 * around a blocking client. The remaining functions run the private bus daemon and the application
 * object that Qt needs.
 */
#include "FakeBluez.h"

#include <QCoreApplication>
#include <QDBusAbstractAdaptor>
#include <QDBusMessage>
#include <QDBusMetaType>
#include <QEventLoop>
#include <QProcess>
#include <QStandardPaths>
#include <thread>

namespace velqor::ble::testing {

namespace {

const QString kAdapterPath = QStringLiteral("/org/bluez/hci0");

// The base of the served interfaces: properties read live from the stand-in.
class FakeAdaptor : public QDBusAbstractAdaptor {
public:
    // The base class makes `object` the adaptor's parent, so the adaptor is deleted along with
    // that QObject and needs no owner of its own.
    FakeAdaptor(QObject* object, FakeBluez& bluez, QString path, QString interface)
        : QDBusAbstractAdaptor(object)
        , m_bluez(bluez)
        , m_path(std::move(path))
        , m_interface(std::move(interface)) {}

protected:
    // A name that is not stored gives an invalid QVariant, which the typed getters turn into an
    // empty string, false or an empty path instead of an error.
    QVariant Get(const char* name) const {
        return m_bluez.Properties(m_path, m_interface).value(QLatin1String(name));
    }

    // A plain reference is enough, since the FakeBluez owns the objects that own the adaptors.
    FakeBluez& m_bluez;
    const QString m_path;
    const QString m_interface;
};

class ObjectManagerAdaptor : public QDBusAbstractAdaptor {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.DBus.ObjectManager")

public:
    ObjectManagerAdaptor(QObject* object, FakeBluez& bluez)
        : QDBusAbstractAdaptor(object)
        , m_bluez(bluez) {}

public slots:
    // The return type is spelled out in full because moc keeps it as text, and it has to equal the
    // name registered in the FakeBluez constructor.
    velqor::ble::testing::ManagedObjects GetManagedObjects() { return m_bluez.Objects(); }

private:
    FakeBluez& m_bluez;
};

// Alias is answered from the stored Name. As the store has no Alias key, a client sees it when
// reading the property but not in the GetManagedObjects reply.
class Adapter1Adaptor : public FakeAdaptor {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.bluez.Adapter1")
    Q_PROPERTY(QString Address READ Address)
    Q_PROPERTY(QString Name READ Name)
    Q_PROPERTY(QString Alias READ Name)
    Q_PROPERTY(bool Powered READ Powered)

public:
    using FakeAdaptor::FakeAdaptor;
    QString Address() const { return Get("Address").toString(); }
    QString Name() const { return Get("Name").toString(); }
    bool Powered() const { return Get("Powered").toBool(); }
};

// Name is answered from the stored Alias, so it too is absent from GetManagedObjects.
class Device1Adaptor : public FakeAdaptor {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.bluez.Device1")
    Q_PROPERTY(QString Address READ Address)
    Q_PROPERTY(QString Alias READ Alias)
    Q_PROPERTY(QString Name READ Alias)
    Q_PROPERTY(bool Connected READ Connected)
    Q_PROPERTY(bool ServicesResolved READ ServicesResolved)
    Q_PROPERTY(QString Modalias READ Modalias)
    Q_PROPERTY(QDBusObjectPath Adapter READ Adapter)

public:
    using FakeAdaptor::FakeAdaptor;
    QString Address() const { return Get("Address").toString(); }
    QString Alias() const { return Get("Alias").toString(); }
    bool Connected() const { return Get("Connected").toBool(); }
    bool ServicesResolved() const { return Get("ServicesResolved").toBool(); }
    QString Modalias() const { return Get("Modalias").toString(); }
    QDBusObjectPath Adapter() const { return Get("Adapter").value<QDBusObjectPath>(); }

public slots:
    // Accepts the call without changing any state; Connected changes only through SetConnected.
    void Connect() {}
    // Counts the request but leaves Connected as it was. A test that wants the link to drop calls
    // SetConnected afterwards.
    void Disconnect() { m_bluez.RecordDisconnect(); }
};

class GattService1Adaptor : public FakeAdaptor {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.bluez.GattService1")
    Q_PROPERTY(QString UUID READ UUID)
    Q_PROPERTY(bool Primary READ Primary)
    Q_PROPERTY(QDBusObjectPath Device READ Device)

public:
    using FakeAdaptor::FakeAdaptor;
    QString UUID() const { return Get("UUID").toString(); }
    bool Primary() const { return Get("Primary").toBool(); }
    QDBusObjectPath Device() const { return Get("Device").value<QDBusObjectPath>(); }
};

class GattCharacteristic1Adaptor : public FakeAdaptor {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.bluez.GattCharacteristic1")
    Q_PROPERTY(QString UUID READ UUID)
    Q_PROPERTY(QDBusObjectPath Service READ Service)
    Q_PROPERTY(QStringList Flags READ Flags)
    Q_PROPERTY(QByteArray Value READ Value)
    Q_PROPERTY(bool Notifying READ Notifying)

public:
    using FakeAdaptor::FakeAdaptor;
    QString UUID() const { return Get("UUID").toString(); }
    QDBusObjectPath Service() const { return Get("Service").value<QDBusObjectPath>(); }
    QStringList Flags() const { return Get("Flags").toStringList(); }
    QByteArray Value() const { return Get("Value").toByteArray(); }
    bool Notifying() const { return Get("Notifying").toBool(); }

public slots:
    // Returns the stored Value, which is empty until Notify sets one. The options are ignored.
    QByteArray ReadValue(const QVariantMap&) { return Value(); }
    // The write goes into the record only, so a later ReadValue does not return it.
    void WriteValue(const QByteArray& value, const QVariantMap& options) {
        m_bluez.RecordWrite(m_path, value, options);
    }
    // Changes the stored flag without sending PropertiesChanged. Each call is counted, even when
    // the characteristic is already notifying.
    void StartNotify() {
        m_bluez.Properties(m_path, m_interface)[QStringLiteral("Notifying")] = true;
        m_bluez.RecordNotifyStart();
    }
    void StopNotify() {
        m_bluez.Properties(m_path, m_interface)[QStringLiteral("Notifying")] = false;
    }
};

class GattDescriptor1Adaptor : public FakeAdaptor {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.bluez.GattDescriptor1")
    Q_PROPERTY(QString UUID READ UUID)
    Q_PROPERTY(QDBusObjectPath Characteristic READ Characteristic)
    Q_PROPERTY(QByteArray Value READ Value)

public:
    using FakeAdaptor::FakeAdaptor;
    QString UUID() const { return Get("UUID").toString(); }
    QDBusObjectPath Characteristic() const {
        return Get("Characteristic").value<QDBusObjectPath>();
    }
    QByteArray Value() const { return Get("Value").toByteArray(); }

public slots:
    QByteArray ReadValue(const QVariantMap&) { return Value(); }
    // Shares one record with characteristic writes; the path tells them apart.
    void WriteValue(const QByteArray& value, const QVariantMap& options) {
        m_bluez.RecordWrite(m_path, value, options);
    }
};

// Null means that there is no daemon to stop. Set by StartPrivateSystemBus and cleared by
// StopPrivateSystemBus.
QProcess* daemon = nullptr;

} // namespace

// Qt keeps connections by name for the whole process, and this name is fixed, so only one
// FakeBluez should exist at a time. Its own connection also keeps the served side apart from the
// client's system bus connection.
FakeBluez::FakeBluez(const QString& busAddress)
    : m_connection(QDBusConnection::connectToBus(busAddress, QStringLiteral("fake-bluez"))) {
    // QtDBus can only marshal the nested maps once they are registered, so this comes before
    // anything is published.
    qDBusRegisterMetaType<InterfaceMap>();
    qDBusRegisterMetaType<ManagedObjects>();
    qRegisterMetaType<ManagedObjects>("velqor::ble::testing::ManagedObjects");
    Add(kAdapterPath, QStringLiteral("org.bluez.Adapter1"),
        {{QStringLiteral("Address"), QStringLiteral("00:1A:7D:DA:71:13")},
         {QStringLiteral("Name"), QStringLiteral("hci0")},
         {QStringLiteral("Powered"), true}});
}

// Paths and service name are withdrawn while the objects still exist. Closing the named connection
// lets a later instance open a new one.
FakeBluez::~FakeBluez() {
    for (const auto& [path, object] : m_objects)
        m_connection.unregisterObject(path);
    m_connection.unregisterObject(QStringLiteral("/"));
    m_connection.unregisterService(QStringLiteral("org.bluez"));
    QDBusConnection::disconnectFromBus(QStringLiteral("fake-bluez"));
}

// Each call creates a new QObject for the path, so a second interface on the same path would
// delete the first one's adaptor. Give each path one interface. A name not tested for below is
// served by the descriptor adaptor.
QString FakeBluez::Add(const QString& path, const QString& interface, QVariantMap properties) {
    auto& [object, interfaces] = m_objects[path];
    object = std::make_unique<QObject>();
    interfaces[interface] = std::move(properties);
    if (interface == QLatin1String("org.bluez.Adapter1"))
        new Adapter1Adaptor(object.get(), *this, path, interface);
    else if (interface == QLatin1String("org.bluez.Device1"))
        new Device1Adaptor(object.get(), *this, path, interface);
    else if (interface == QLatin1String("org.bluez.GattService1"))
        new GattService1Adaptor(object.get(), *this, path, interface);
    else if (interface == QLatin1String("org.bluez.GattCharacteristic1"))
        new GattCharacteristic1Adaptor(object.get(), *this, path, interface);
    else
        new GattDescriptor1Adaptor(object.get(), *this, path, interface);
    return path;
}

QString FakeBluez::AddDevice(const QString& address, const QString& alias, bool connected,
                             const QString& modalias) {
    // C0:FF:EE:00:02:72 becomes /org/bluez/hci0/dev_C0_FF_EE_00_02_72, because a D-Bus path may
    // not contain colons. The replacement works on a copy, as the Address property keeps them.
    QString path = kAdapterPath + QStringLiteral("/dev_") + QString(address).replace(':', '_');
    return Add(path, QStringLiteral("org.bluez.Device1"),
               {{QStringLiteral("Address"), address},
                {QStringLiteral("Alias"), alias},
                {QStringLiteral("Connected"), connected},
                {QStringLiteral("ServicesResolved"), connected},
                {QStringLiteral("Modalias"), modalias},
                {QStringLiteral("Adapter"), QVariant::fromValue(QDBusObjectPath(kAdapterPath))}});
}

// The name is appended as it stands, so it must bring its own leading slash to make a child path.
// The same holds for characteristics and descriptors.
QString FakeBluez::AddService(const QString& device, const QString& name, const QString& uuid) {
    return Add(device + name, QStringLiteral("org.bluez.GattService1"),
               {{QStringLiteral("UUID"), uuid},
                {QStringLiteral("Primary"), true},
                {QStringLiteral("Device"), QVariant::fromValue(QDBusObjectPath(device))}});
}

QString FakeBluez::AddCharacteristic(const QString& service, const QString& name,
                                     const QString& uuid, const QStringList& flags) {
    // Value and Notifying are stored from the start so that GetManagedObjects lists them before
    // any notification or StartNotify.
    return Add(service + name, QStringLiteral("org.bluez.GattCharacteristic1"),
               {{QStringLiteral("UUID"), uuid},
                {QStringLiteral("Service"), QVariant::fromValue(QDBusObjectPath(service))},
                {QStringLiteral("Flags"), flags},
                {QStringLiteral("Value"), QByteArray()},
                {QStringLiteral("Notifying"), false}});
}

QString FakeBluez::AddDescriptor(const QString& characteristic, const QString& name,
                                 const QString& uuid) {
    return Add(
        characteristic + name, QStringLiteral("org.bluez.GattDescriptor1"),
        {{QStringLiteral("UUID"), uuid},
         {QStringLiteral("Characteristic"), QVariant::fromValue(QDBusObjectPath(characteristic))},
         {QStringLiteral("Value"), QByteArray()}});
}

// The adaptors must already be attached, since registerObject exports those it finds on the
// object. An object added later would show up in GetManagedObjects without answering at its own
// path.
bool FakeBluez::Publish() {
    m_root = std::make_unique<QObject>();
    new ObjectManagerAdaptor(m_root.get(), *this);
    bool ok = m_connection.registerObject(QStringLiteral("/"), m_root.get());
    for (const auto& [path, object] : m_objects)
        ok = m_connection.registerObject(path, object.first.get()) && ok;
    // The name is claimed last, so a client that waits for org.bluez to appear finds the whole
    // tree in place.
    return m_connection.registerService(QStringLiteral("org.bluez")) && ok;
}

void FakeBluez::SendPropertiesChanged(const QString& path, const QString& interface,
                                      const QVariantMap& changed) {
    // Stored before the signal goes out, so a client that reacts by reading the property gets the
    // new value.
    for (auto it = changed.begin(); it != changed.end(); ++it)
        Properties(path, interface)[it.key()] = it.value();
    QDBusMessage signal =
        QDBusMessage::createSignal(path, QStringLiteral("org.freedesktop.DBus.Properties"),
                                   QStringLiteral("PropertiesChanged"));
    // The signal carries the interface, the changed values and the names of invalidated
    // properties; that last list is empty because each new value is sent along.
    signal << interface << changed << QStringList();
    m_connection.send(signal);
}

void FakeBluez::SetConnected(const QString& device, bool connected) {
    // Both properties travel in one signal, so a client never sees a connected device whose
    // services are still unresolved.
    SendPropertiesChanged(device, QStringLiteral("org.bluez.Device1"),
                          {{QStringLiteral("Connected"), connected},
                           {QStringLiteral("ServicesResolved"), connected}});
}

// Sends the change whether or not StartNotify was called; the caller decides if that order
// matters.
void FakeBluez::Notify(const QString& characteristic, const QByteArray& value) {
    SendPropertiesChanged(characteristic, QStringLiteral("org.bluez.GattCharacteristic1"),
                          {{QStringLiteral("Value"), value}});
}

ManagedObjects FakeBluez::Objects() const {
    ManagedObjects objects;
    for (const auto& [path, object] : m_objects)
        objects[QDBusObjectPath(path)] = object.second;
    return objects;
}

// QCoreApplication keeps references to argc and argv, so they are static like the application
// itself. Calls after the first do nothing.
void EnsureCoreApplication() {
    static int argc = 1;
    static char name[] = "velqor-ble-test";
    static char* argv[] = {name, nullptr};
    static QCoreApplication app(argc, argv);
}

QString StartPrivateSystemBus() {
    if (QStandardPaths::findExecutable(QStringLiteral("dbus-daemon")).isEmpty())
        return {};
    daemon = new QProcess;
    // --nofork keeps the daemon as the direct child that kill() reaches, and --print-address=1
    // writes the address to standard output, where readLine picks it up. The session configuration
    // lets an ordinary process own org.bluez.
    daemon->start(QStringLiteral("dbus-daemon"),
                  {QStringLiteral("--session"), QStringLiteral("--nofork"),
                   QStringLiteral("--nopidfile"), QStringLiteral("--print-address=1")});
    // On a timeout `daemon` stays set, so StopPrivateSystemBus can still end the process.
    if (!daemon->waitForReadyRead(10000))
        return {};
    const QString address = QString::fromUtf8(daemon->readLine().trimmed());
    qputenv("DBUS_SYSTEM_BUS_ADDRESS", address.toUtf8());
    return address;
}

void StopPrivateSystemBus() {
    if (!daemon)
        return;
    daemon->kill();
    daemon->waitForFinished();
    delete daemon;
    daemon = nullptr;
}

// A blocking D-Bus call made on this thread would wait for a reply that only this thread can give,
// hence the second thread. `work` must not throw, as an exception leaving a std::thread ends the
// program.
void WhileServing(const std::function<void()>& work) {
    QEventLoop loop;
    std::thread caller([&] {
        work();
        // Queued, so that work finishing before exec() starts still ends the loop; a direct quit()
        // at that point would be lost and exec() would never return.
        QMetaObject::invokeMethod(&loop, &QEventLoop::quit, Qt::QueuedConnection);
    });
    loop.exec();
    caller.join();
}

} // namespace velqor::ble::testing

#include "FakeBluez.moc"
