// The Qt platform's device and service lists, read from a stand-in for BlueZ on a private bus.

#include "CBleGattLink.h"
#include "QtGattPlatform.h"

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusMetaType>
#include <QDBusObjectPath>
#include <QEventLoop>
#include <QProcess>
#include <QStandardPaths>
#include <gtest/gtest.h>
#include <thread>

using InterfaceMap = QMap<QString, QVariantMap>;
using ManagedObjects = QMap<QDBusObjectPath, InterfaceMap>;

// Stands in for BlueZ's object manager by answering GetManagedObjects from a map the test fills.
// The class info sets the interface name under which Qt exports the slot; without it the call
// would not find its method. The Q_OBJECT class sits in a .cpp file, which is why the moc output
// is included at the end.
class FakeBluez : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.DBus.ObjectManager")

public:
    // Nested like the D-Bus reply: object path, then interface name, then property name and value.
    ManagedObjects objects;

public slots:
    ManagedObjects GetManagedObjects() { return objects; }
};

namespace velqor::ble {
namespace {

// The paths spell the addresses with underscores. The map is sorted by path, so the keyboard at
// dev_0A comes before the mouse at dev_C0, and the expected lists below follow that order.
const QString kMousePath = QStringLiteral("/org/bluez/hci0/dev_C0_FF_EE_00_02_72");
const QString kKeyboardPath = QStringLiteral("/org/bluez/hci0/dev_0A_0B_0C_0D_0E_0F");
const QString kAwayPath = QStringLiteral("/org/bluez/hci0/dev_C0_FF_EE_00_12_72");

// One flag sets both Connected and ServicesResolved, so a device that is away reports neither.
void AddDevice(ManagedObjects& objects, const QString& path, const QString& address,
               const QString& alias, bool connected, const QString& modalias) {
    objects[QDBusObjectPath(path)][QStringLiteral("org.bluez.Device1")] = {
        {QStringLiteral("Address"), address},
        {QStringLiteral("Alias"), alias},
        {QStringLiteral("Connected"), connected},
        {QStringLiteral("ServicesResolved"), connected},
        {QStringLiteral("Modalias"), modalias}};
}

void AddService(ManagedObjects& objects, const QString& device, const QString& name,
                const QString& uuid) {
    // A service lies below its device's path and also points back to it. The pointer is wrapped as
    // a QDBusObjectPath so that it travels as an object path and not as a string.
    objects[QDBusObjectPath(device + name)][QStringLiteral("org.bluez.GattService1")] = {
        {QStringLiteral("UUID"), uuid},
        {QStringLiteral("Device"), QVariant::fromValue(QDBusObjectPath(device))},
        {QStringLiteral("Primary"), true}};
}

class BluezDirectoryTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        // QCoreApplication keeps references to argc and argv, so these have to live as long as the
        // application object.
        static int argc = 1;
        static char name[] = "ble_bluez_directory_test";
        static char* argv[] = {name, nullptr};
        static QCoreApplication app(argc, argv);
        // Qt can send and receive the nested maps only after their types are registered.
        qDBusRegisterMetaType<InterfaceMap>();
        qDBusRegisterMetaType<ManagedObjects>();
        // Without the program, address stays empty and SetUp skips the tests.
        if (QStandardPaths::findExecutable(QStringLiteral("dbus-daemon")).isEmpty())
            return;
        daemon = new QProcess;
        // With --nofork the daemon stays the direct child, so kill() reaches it. The address is
        // printed on standard output, where it is read below.
        daemon->start(QStringLiteral("dbus-daemon"),
                      {QStringLiteral("--session"), QStringLiteral("--nofork"),
                       QStringLiteral("--nopidfile"), QStringLiteral("--print-address=1")});
        // If no address arrives within ten seconds, the tests are skipped, but daemon stays set so
        // that TearDownTestSuite still ends the process.
        if (!daemon->waitForReadyRead(10000))
            return;
        address = QString::fromUtf8(daemon->readLine().trimmed());
        // Everything in this process now takes the private bus for the system bus.
        qputenv("DBUS_SYSTEM_BUS_ADDRESS", address.toUtf8());
    }

    static void TearDownTestSuite() {
        if (!daemon)
            return;
        daemon->kill();
        // The process has to be gone before its QProcess is deleted.
        daemon->waitForFinished();
        delete daemon;
        daemon = nullptr;
    }

    void SetUp() override {
#if defined(__SANITIZE_THREAD__)
        GTEST_SKIP() << "Qt is not built for ThreadSanitizer: its cross-thread event hand-off "
                        "shows as races";
#endif
        if (address.isEmpty())
            GTEST_SKIP() << "no dbus-daemon to stand in for the system bus";
        ManagedObjects& objects = bluez.objects;
        objects[QDBusObjectPath(QStringLiteral("/org/bluez/hci0"))]
               [QStringLiteral("org.bluez.Adapter1")] = {
                   {QStringLiteral("Address"), QStringLiteral("00:1A:7D:DA:71:13")}};
        AddDevice(objects, kMousePath, QStringLiteral("C0:FF:EE:00:02:72"), QStringLiteral("KX-J"),
                  true, QStringLiteral("usb:v045Ep0272d0001"));
        AddService(objects, kMousePath, QStringLiteral("/service000a"),
                   QStringLiteral("0000180f-0000-1000-8000-00805f9b34fb"));
        AddService(objects, kMousePath, QStringLiteral("/service0010"),
                   QStringLiteral("0000fee0-0000-1000-8000-00805f9b34fb"));
        AddDevice(objects, kKeyboardPath, QStringLiteral("0A:0B:0C:0D:0E:0F"),
                  QStringLiteral("Keyboard"), true, QStringLiteral("bluetooth:v000Fp1234d0001"));
        AddService(objects, kKeyboardPath, QStringLiteral("/service0020"),
                   QStringLiteral("0000fee0-0000-1000-8000-00805f9b34fb"));
        // This device is away but still lists a service. It must appear among the devices as
        // disconnected and add no service path.
        AddDevice(objects, kAwayPath, QStringLiteral("C0:FF:EE:00:12:72"), QStringLiteral("KX-J"),
                  false, QStringLiteral("usb:v045Ep0272d0001"));
        AddService(objects, kAwayPath, QStringLiteral("/service0010"),
                   QStringLiteral("0000fee0-0000-1000-8000-00805f9b34fb"));

        connection = std::make_unique<QDBusConnection>(
            QDBusConnection::connectToBus(address, QStringLiteral("fake-bluez")));
        ASSERT_TRUE(connection->registerService(QStringLiteral("org.bluez")));
        ASSERT_TRUE(connection->registerObject(QStringLiteral("/"), &bluez,
                                               QDBusConnection::ExportAllSlots));
    }

    void TearDown() override {
        // TearDown also runs after SetUp has skipped, and then there is no connection to undo.
        if (!connection)
            return;
        connection->unregisterObject(QStringLiteral("/"));
        connection->unregisterService(QStringLiteral("org.bluez"));
        // The handle is dropped before the named connection is closed, so the next test can open
        // the same name afresh.
        connection.reset();
        QDBusConnection::disconnectFromBus(QStringLiteral("fake-bluez"));
    }

    // Runs `work` on another thread while this one serves the stand-in.
    template <typename Work>
    void WhileServing(Work work) {
        QEventLoop loop;
        // The quit is queued to the loop's thread, so it is not lost if the work ends before
        // exec() has started.
        std::thread caller([&] {
            work();
            QMetaObject::invokeMethod(&loop, &QEventLoop::quit, Qt::QueuedConnection);
        });
        loop.exec();
        // After the join, the results that the work wrote through its references are complete and
        // can be read here.
        caller.join();
    }

    static inline QProcess* daemon = nullptr;
    static inline QString address;
    FakeBluez bluez;
    std::unique_ptr<QDBusConnection> connection;
};

TEST_F(BluezDirectoryTest, ListsDevicesAndTheServicePathsOfConnectedOnes) {
    QtGattPlatform platform;
    std::optional<std::vector<BluetoothDevice>> devices;
    std::optional<std::vector<std::string>> paths;
    WhileServing([&] {
        devices = platform.PresentDevices();
        paths = platform.GattServiceInterfacePaths();
    });

    ASSERT_TRUE(devices);
    // The adapter has no Device1 interface and is not counted; the device that is away is.
    ASSERT_EQ(devices->size(), 3u);
    // The id ends in the address in lower case without its colons, so 0A:0B:0C:0D:0E:0F becomes
    // 0a0b0c0d0e0f.
    EXPECT_EQ((*devices)[0].hardwareId, "BTHLE\\Dev_0a0b0c0d0e0f");
    EXPECT_EQ((*devices)[1].hardwareId, "BTHLE\\Dev_c0ffee000272");
    EXPECT_EQ((*devices)[1].friendlyName, "KX-J");
    EXPECT_FALSE((*devices)[1].disconnected);
    EXPECT_TRUE((*devices)[2].disconnected);

    ASSERT_TRUE(paths);
    // The vendor number follows its source: bluetooth:v000F gives 01000f and usb:v045E gives
    // 02045e. From p0272 and d0001 come PID&0272 and REV&0001. The mouse's two services are in the
    // order of their paths, service000a before service0010.
    const std::vector<std::string> expected = {
        "\\\\?\\BTHLEDEVICE#{0000fee0-0000-1000-8000-00805f9b34fb}_Dev_VID&01000f_PID&1234_"
        "REV&0001_0a0b0c0d0e0f#{6e3bb679-4372-40c8-9eaa-4509df260cd8}",
        "\\\\?\\BTHLEDEVICE#{0000180f-0000-1000-8000-00805f9b34fb}_Dev_VID&02045e_PID&0272_"
        "REV&0001_c0ffee000272#{6e3bb679-4372-40c8-9eaa-4509df260cd8}",
        "\\\\?\\BTHLEDEVICE#{0000fee0-0000-1000-8000-00805f9b34fb}_Dev_VID&02045e_PID&0272_"
        "REV&0001_c0ffee000272#{6e3bb679-4372-40c8-9eaa-4509df260cd8}",
    };
    EXPECT_EQ(*paths, expected);
}

TEST_F(BluezDirectoryTest, LinkScanTakesTheConnectedDevices) {
    QtGattPlatform platform;
    CBleGattLink link(platform);
    WhileServing([&] { link.ScanBleDevices(); });
    // Two of the three devices are taken, since the third is not connected.
    ASSERT_EQ(link.BleDeviceCount(), 2);
    EXPECT_EQ(link.BleDevice(0).szAddress, "0a0b0c0d0e0f");
    EXPECT_EQ(link.BleDevice(1).szAddress, "c0ffee000272");
}

} // namespace
} // namespace velqor::ble

#include "BluezDirectoryTest.moc"
