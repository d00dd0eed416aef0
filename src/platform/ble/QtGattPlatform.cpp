/*
 * Gives blocking access to Bluetooth LE services on top of BlueZ and Qt's signal-driven classes.
 * Calls that need the worker post to its one thread, where the Qt controllers and services live,
 * and wait a bounded time for a Reply. Open connects, discovers a service and leaves it cached by
 * address and UUID. The interface it returns holds just those two keys and looks the service up
 * per operation, so after a lost connection its operations fail until Open has run again. Value
 * changes pass from the worker to the dispatcher, which runs the callbacks on its own thread.
 */
#include "QtGattPlatform.h"

#include "BluezDirectory.h"
#include "GattPaths.h"
#include "NotificationDispatcher.h"

#include <QBluetoothAddress>
#include <QBluetoothDeviceInfo>
#include <QBluetoothUuid>
#include <QLowEnergyController>
#include <QLowEnergyService>
#include <QThread>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <map>
#include <mutex>
#include <unordered_map>

namespace velqor::ble {

namespace {

// The answer of one call, set once on the worker thread and awaited by the caller.
template <typename T>
class Reply {
public:
    void Set(T value) {
        {
            const std::lock_guard lock(m_mutex);
            // The first answer wins. A write can finish more than once, for example with an error
            // and then with its service becoming invalid.
            if (m_value)
                return;
            m_value = std::move(value);
        }
        m_ready.notify_all();
    }
    // Returns empty when nothing was set within timeoutMs. The predicate also accepts an answer
    // that was set before the wait began, and ignores spurious wake-ups.
    std::optional<T> Wait(int timeoutMs) {
        std::unique_lock lock(m_mutex);
        m_ready.wait_for(lock, std::chrono::milliseconds(timeoutMs),
                         [&] { return m_value.has_value(); });
        return m_value;
    }

private:
    std::mutex m_mutex;
    std::condition_variable m_ready;
    std::optional<T> m_value;
};

template <typename T>
using ReplyPtr = std::shared_ptr<Reply<T>>;

// toUInt16 succeeds only for a 16-bit value on the Bluetooth base, so
// 0000FEE3-0000-1000-8000-00805F9B34FB becomes Short(0xFEE3). Other UUIDs keep all 16 bytes, which
// toRfc4122 gives in text order, the order that longUuid uses.
GattUuid ToGattUuid(const QBluetoothUuid& uuid) {
    bool isShort = false;
    const quint16 value = uuid.toUInt16(&isShort);
    if (isShort)
        return GattUuid::Short(value);
    const QByteArray bytes = uuid.toRfc4122();
    std::array<std::uint8_t, 16> raw{};
    std::copy(bytes.begin(), bytes.end(), raw.begin());
    return GattUuid::Long(raw);
}

QBluetoothUuid ToQtUuid(const GattUuid& uuid) {
    return QBluetoothUuid(QString::fromStdString(UuidText(uuid)));
}

// Qt keeps attribute handles to itself, so each service numbers its attributes as a server
// would: the service 1, then each characteristic followed by its descriptors.
constexpr std::uint16_t kServiceHandle = 1;

// The numbered attributes of one service. descriptors and descriptorOwners run in parallel: entry
// i of one belongs to entry i of the other, so both must grow together.
struct AttributeMap {
    std::vector<std::pair<std::uint16_t, QLowEnergyCharacteristic>> characteristics;
    std::vector<std::pair<std::uint16_t, QLowEnergyDescriptor>> descriptors;
    std::vector<std::uint16_t> descriptorOwners; // characteristic handle of each descriptor
};

// The numbers are worked out afresh on each call, so a handle given out earlier holds only while
// Qt lists the attributes in the same order. With two characteristics, the first having one
// descriptor, the handles are 2 for the first, 3 for its descriptor and 4 for the second, and
// descriptorOwners is {2}.
AttributeMap MapAttributes(const QLowEnergyService& service) {
    AttributeMap map;
    std::uint16_t next = kServiceHandle;
    for (const QLowEnergyCharacteristic& characteristic : service.characteristics()) {
        const std::uint16_t owner = ++next;
        map.characteristics.emplace_back(owner, characteristic);
        for (const QLowEnergyDescriptor& descriptor : characteristic.descriptors()) {
            map.descriptors.emplace_back(++next, descriptor);
            map.descriptorOwners.push_back(owner);
        }
    }
    return map;
}

template <typename Attribute>
Attribute FindAttribute(const std::vector<std::pair<std::uint16_t, Attribute>>& list,
                        std::uint16_t handle) {
    for (const auto& [h, attribute] : list) {
        if (h == handle)
            return attribute;
    }
    // An unknown handle gives a default-constructed attribute, whose isValid() is false. Callers
    // test that before using it.
    return {};
}

// Still connected controllers are left alive to the end of the process (see EnsureController).
void KeepUntilExit(QLowEnergyController* controller) {
    // The vector is never freed, so it outlasts static destruction. It holds plain pointers and
    // deletes nothing.
    static auto* const kept = new std::vector<QLowEnergyController*>;
    kept->push_back(controller);
}

} // namespace

// Owns the worker thread and the Qt objects that live on it. The device and registration maps are
// used only by work that runs there, so they need no lock. The Ensure functions do not wait for
// the device: they store their `done` callback in a slot, and a later Qt signal settles it through
// FinishController or FinishService.
class QtGattPlatform::Worker {
public:
    explicit Worker(Timeouts timeouts)
        : timeouts(timeouts) {}

    ~Worker() {
        // Without a context the thread was never started, so there is nothing to take down.
        if (!m_context)
            return;
        // Qt objects have to be deleted on the thread they live on, so the clean-up runs there
        // while the destructor waits. The destructor must not itself run on the worker thread,
        // where a blocking queued call deadlocks.
        QMetaObject::invokeMethod(
            m_context,
            [this] {
                for (auto& [id, guard] : m_registrations)
                    delete guard;
                m_registrations.clear();
                for (auto& [address, device] : m_devices) {
                    if (device.controller->state() == QLowEnergyController::UnconnectedState)
                        delete device.controller;
                    else
                        KeepUntilExit(device.controller);
                }
                m_devices.clear();
            },
            Qt::BlockingQueuedConnection);
        m_thread.quit();
        m_thread.wait();
    }

    // Runs `start` on the worker thread and waits up to timeoutMs for its answer; empty when
    // none came in time. Calls are taken one at a time. While the work of a call that ran out of
    // time still holds the worker (a system service that does not answer), calls fail at once
    // instead of queueing behind it.
    template <typename T, typename Start>
    std::optional<T> Call(int timeoutMs, Start start) {
        // Work posted from the worker thread could not run while that thread waits here, so the
        // call would only time out.
        if (QThread::currentThread() == &m_thread)
            return std::nullopt;
        const std::lock_guard serial(m_callMutex);
        // The flag is still true only while the posted function itself has not returned. One that
        // merely set up a wait for a Qt signal, such as a connection attempt, has returned
        // already, so its timeout does not hold back later calls.
        if (m_stuck && m_stuck->load())
            return std::nullopt;
        m_stuck.reset();
        StartThread();
        // Both objects are shared with the posted work, which may outlast this call. A late answer
        // then lands in a Reply that nobody reads.
        auto reply = std::make_shared<Reply<T>>();
        auto running = std::make_shared<std::atomic<bool>>(true);
        QMetaObject::invokeMethod(
            m_context,
            [reply, running, start] {
                start(reply);
                running->store(false);
            },
            Qt::QueuedConnection);
        std::optional<T> answer = reply->Wait(timeoutMs);
        if (!answer)
            m_stuck = running;
        return answer;
    }

    // Posts `work` to the worker thread, if it runs, without waiting.
    template <typename Work>
    void Post(Work work) {
        // StartThread creates the context under the same mutex, so a caller on another thread sees
        // either no context or a complete one.
        const std::lock_guard lock(m_startMutex);
        if (m_context)
            QMetaObject::invokeMethod(m_context, work, Qt::QueuedConnection);
    }

    // Worker thread: the discovered service, connecting and discovering first when needed.
    void EnsureService(const QString& address, const QBluetoothUuid& uuid,
                       std::function<void(QLowEnergyService*)> done) {
        EnsureController(address, [this, address, uuid, done](QLowEnergyController* controller) {
            // The slot is looked up now and not before EnsureController, because this callback may
            // run much later, from FinishController, when the map has changed.
            const auto device = m_devices.find(address);
            if (!controller || device == m_devices.end())
                return done(nullptr);
            const QString key = uuid.toString();
            auto& services = device->second.services;
            const auto known = services.find(key);
            if (known != services.end()) {
                if (known->second.service->state() == QLowEnergyService::RemoteServiceDiscovered)
                    return done(known->second.service);
                // A discovery is already under way. The caller joins it, so there is one service
                // object per key, and FinishService answers everyone who waits.
                known->second.waiting.push_back(done);
                return;
            }
            // The controller becomes the parent, so deleting it deletes its services as well.
            QLowEnergyService* service = controller->createServiceObject(uuid, controller);
            if (!service)
                return done(nullptr);
            // The slot is filled before discovery starts, because FinishService ignores a service
            // that it cannot find in the map.
            ServiceSlot& slot = services[key];
            slot.service = service;
            slot.waiting.push_back(done);
            QObject::connect(service, &QLowEnergyService::stateChanged, m_context,
                             [this, address, key, service](QLowEnergyService::ServiceState state) {
                                 if (state == QLowEnergyService::RemoteServiceDiscovered)
                                     FinishService(address, key, service, true);
                                 else if (state == QLowEnergyService::InvalidService)
                                     FinishService(address, key, service, false);
                             });
            QObject::connect(service, &QLowEnergyService::errorOccurred, m_context,
                             [this, address, key, service] {
                                 // An error on a discovered service, such as a failed write, must
                                 // leave it in place. Only an error before that point ends the
                                 // discovery.
                                 if (service->state() != QLowEnergyService::RemoteServiceDiscovered)
                                     FinishService(address, key, service, false);
                             });
            // Skips reading the values, which nothing here uses. Characteristics and descriptors
            // are still found.
            service->discoverDetails(QLowEnergyService::SkipValueDiscovery);
        });
    }

    // Worker thread: the service if it is discovered already.
    QLowEnergyService* DiscoveredService(const QString& address, const QBluetoothUuid& uuid) const {
        const auto device = m_devices.find(address);
        if (device == m_devices.end())
            return nullptr;
        const auto slot = device->second.services.find(uuid.toString());
        // A service still being discovered counts as absent, since its list of characteristics may
        // not be complete yet.
        if (slot == device->second.services.end() ||
            slot->second.service->state() != QLowEnergyService::RemoteServiceDiscovered)
            return nullptr;
        return slot->second.service;
    }

    // Worker thread: a QObject whose deletion ends the connections made with it as context.
    QObject* NewGuard() { return new QObject(m_context); }

    // Worker thread. The ids come from the dispatcher, which counts upwards, so a new registration
    // does not replace the guard of an older one.
    void KeepRegistration(std::uint64_t id, QObject* guard) { m_registrations[id] = guard; }
    void DropRegistration(std::uint64_t id) {
        const auto found = m_registrations.find(id);
        if (found == m_registrations.end())
            return;
        // Deleting the guard cuts the characteristicChanged connection that was made with it as
        // context.
        delete found->second;
        m_registrations.erase(found);
    }

    // Constant after construction, so callers on any thread read it without a lock.
    const Timeouts timeouts;
    // Has its own thread, so a callback may use Call: it is not on the worker thread and can wait
    // for it.
    NotificationDispatcher dispatcher;

private:
    // Exists from the creation of the service object until its discovery fails or the device is
    // lost. `waiting` fills during discovery and is emptied by FinishService.
    struct ServiceSlot {
        QLowEnergyService* service = nullptr;
        std::vector<std::function<void(QLowEnergyService*)>> waiting;
    };
    // `waiting` holds callers until the controller has found the device's services. The objects in
    // `services` are children of the controller and must not be used after it is deleted.
    struct DeviceSlot {
        QLowEnergyController* controller = nullptr;
        std::vector<std::function<void(QLowEnergyController*)>> waiting;
        std::map<QString, ServiceSlot> services;
    };

    void StartThread() {
        const std::lock_guard lock(m_startMutex);
        if (m_context)
            return;
        m_thread.setObjectName(QStringLiteral("velqor-ble"));
        // Functions invoked on this object run in the event loop of the thread it is moved to. It
        // is deleted when that thread finishes, together with the guards that are still its
        // children.
        m_context = new QObject;
        m_context->moveToThread(&m_thread);
        QObject::connect(&m_thread, &QThread::finished, m_context, &QObject::deleteLater);
        m_thread.start();
    }

    // A controller is kept for as long as its device stays connected, and a connected controller
    // is never destroyed: with BlueZ, disconnecting it (which its destructor does) would take the
    // mouse off the system as well. It is deleted once it has reached the unconnected state.
    void EnsureController(const QString& address, std::function<void(QLowEnergyController*)> done) {
        const auto known = m_devices.find(address);
        if (known != m_devices.end()) {
            QLowEnergyController* controller = known->second.controller;
            // A discovered controller answers at once. A connected one without a discovery result
            // starts discovery again on the link it has. In the other states the caller is queued
            // until FinishController runs.
            switch (controller->state()) {
            case QLowEnergyController::DiscoveredState:
                return done(controller);
            case QLowEnergyController::ConnectedState: // an earlier discovery failed
                known->second.waiting.push_back(std::move(done));
                controller->discoverServices();
                return;
            default:
                known->second.waiting.push_back(std::move(done));
                return;
            }
        }
        QBluetoothDeviceInfo info(QBluetoothAddress(address), QString(), 0);
        info.setCoreConfigurations(QBluetoothDeviceInfo::LowEnergyCoreConfiguration);
        QLowEnergyController* controller = QLowEnergyController::createCentral(info);
        if (!controller)
            return done(nullptr);
        // Stored before connectToDevice, so that a signal raised during that call already finds
        // its slot.
        DeviceSlot& slot = m_devices[address];
        slot.controller = controller;
        slot.waiting.push_back(std::move(done));
        // The successful path is connected, then discoverServices, then discoveryFinished, which
        // is where the waiting callers get the controller.
        QObject::connect(controller, &QLowEnergyController::connected, m_context,
                         [controller] { controller->discoverServices(); });
        QObject::connect(
            controller, &QLowEnergyController::discoveryFinished, m_context,
            [this, address, controller] { FinishController(address, controller, true); });
        QObject::connect(
            controller, &QLowEnergyController::errorOccurred, m_context,
            [this, address, controller] { FinishController(address, controller, false); });
        // Also catches a link that closes without an error, including one lost long after
        // discovery succeeded.
        QObject::connect(controller, &QLowEnergyController::stateChanged, m_context,
                         [this, address, controller](QLowEnergyController::ControllerState state) {
                             if (state == QLowEnergyController::UnconnectedState)
                                 FinishController(address, controller, false);
                         });
        controller->connectToDevice();
    }

    void FinishController(const QString& address, QLowEnergyController* controller, bool ok) {
        const auto slot = m_devices.find(address);
        // An error and a state change can both report the same loss: the first one erases the slot
        // and the second stops here. Comparing the pointer keeps late signals of an old controller
        // away from a newer one for the same address.
        if (slot == m_devices.end() || slot->second.controller != controller)
            return;
        // Taken out of the slot first, because a callback may call back into this class and change
        // the list or the map.
        const auto waiting = std::move(slot->second.waiting);
        slot->second.waiting.clear();
        std::vector<std::function<void(QLowEnergyService*)>> serviceWaiting;
        // Only an unconnected controller is removed. After a failure on a live connection the slot
        // stays, and the next EnsureController tries discovery again. The callers waiting for
        // services are collected here because erasing the slot destroys their lists.
        if (!ok && controller->state() == QLowEnergyController::UnconnectedState) {
            for (auto& [key, service] : slot->second.services)
                serviceWaiting.insert(serviceWaiting.end(), service.waiting.begin(),
                                      service.waiting.end());
            m_devices.erase(slot);
            // Deletion is deferred because this runs inside one of the controller's own signals.
            controller->deleteLater();
        }
        for (const auto& done : waiting)
            done(ok ? controller : nullptr);
        for (const auto& done : serviceWaiting)
            done(nullptr);
    }

    // Settles one discovery. A success keeps the slot, so later calls get the service at once; a
    // failure removes it, so the next EnsureService starts with a new object. A second signal for
    // the same outcome finds no slot or no waiters and changes nothing.
    void FinishService(const QString& address, const QString& key, QLowEnergyService* service,
                       bool ok) {
        const auto device = m_devices.find(address);
        if (device == m_devices.end())
            return;
        const auto slot = device->second.services.find(key);
        if (slot == device->second.services.end() || slot->second.service != service)
            return;
        const auto waiting = std::move(slot->second.waiting);
        slot->second.waiting.clear();
        if (!ok) {
            device->second.services.erase(slot);
            service->deleteLater();
        }
        for (const auto& done : waiting)
            done(ok ? service : nullptr);
    }

    QThread m_thread;
    QObject* m_context = nullptr;
    std::mutex m_startMutex;
    std::mutex m_callMutex;
    std::shared_ptr<std::atomic<bool>> m_stuck; // work of a call that ran out of time
    std::map<QString, DeviceSlot> m_devices;    // worker thread only
    std::unordered_map<std::uint64_t, QObject*> m_registrations; // worker thread only
};

namespace {

// One service on one device, named by address and UUID. It keeps a reference to the worker, so the
// platform that opened it must outlive it. It stores no service pointer, because the object behind
// the keys can be deleted or replaced between calls.
class QtGattServiceInterface final : public GattServiceInterface {
public:
    QtGattServiceInterface(QtGattPlatform::Worker& worker, QString address, QBluetoothUuid uuid)
        : m_worker(worker)
        , m_address(std::move(address))
        , m_uuid(uuid) {}

    // Answered from the stored UUID without the worker, so it succeeds even when the device is
    // gone.
    std::optional<std::vector<GattService>> Services() override {
        return std::vector<GattService>{GattService{kServiceHandle, ToGattUuid(m_uuid)}};
    }

    // The service argument is ignored, as an interface stands for exactly one service.
    std::optional<std::vector<GattCharacteristic>> Characteristics(const GattService&) override {
        return OnService<std::vector<GattCharacteristic>>(
            [](QLowEnergyService& service, auto reply) {
                std::vector<GattCharacteristic> list;
                for (const auto& [handle, c] : MapAttributes(service).characteristics) {
                    const auto p = c.properties();
                    list.push_back({kServiceHandle, handle, ToGattUuid(c.uuid()),
                                    p.testFlag(QLowEnergyCharacteristic::Read),
                                    p.testFlag(QLowEnergyCharacteristic::Write),
                                    p.testFlag(QLowEnergyCharacteristic::WriteNoResponse),
                                    p.testFlag(QLowEnergyCharacteristic::Notify),
                                    p.testFlag(QLowEnergyCharacteristic::Indicate)});
                }
                reply->Set(std::move(list));
            });
    }

    std::optional<std::vector<GattDescriptor>>
    Descriptors(const GattCharacteristic& characteristic) override {
        const std::uint16_t handle = characteristic.attributeHandle;
        return OnService<std::vector<GattDescriptor>>(
            [handle](QLowEnergyService& service, auto reply) {
                const AttributeMap map = MapAttributes(service);
                // An unknown characteristic gives an empty optional, while a known one without
                // descriptors gives an empty list.
                if (!FindAttribute(map.characteristics, handle).isValid())
                    return reply->Set(std::nullopt);
                std::vector<GattDescriptor> list;
                for (std::size_t i = 0; i < map.descriptors.size(); ++i) {
                    // With owners {2, 2, 5}, handle 2 yields the first two descriptors and handle
                    // 5 the third.
                    if (map.descriptorOwners[i] == handle)
                        list.push_back({kServiceHandle, handle, map.descriptors[i].first,
                                        ToGattUuid(map.descriptors[i].second.uuid())});
                }
                reply->Set(std::move(list));
            });
    }

    // Writes the enable-notification value to whichever descriptor has this handle, without
    // looking at its UUID. The caller has to pass the client characteristic configuration
    // descriptor, 0x2902. True means that the write was confirmed in time.
    bool SubscribeToNotifications(const GattDescriptor& descriptor) override {
        const std::uint16_t handle = descriptor.attributeHandle;
        QtGattPlatform::Worker& worker = m_worker;
        return OnService<bool>([handle, &worker](QLowEnergyService& service, auto reply) {
                   const QLowEnergyDescriptor d =
                       FindAttribute(MapAttributes(service).descriptors, handle);
                   if (!d.isValid())
                       return reply->Set(false);
                   AwaitWrite(worker, service, d, &QLowEnergyService::descriptorWritten,
                              QLowEnergyService::DescriptorWriteError, reply, [&service, d] {
                                  service.writeDescriptor(
                                      d, QLowEnergyCharacteristic::CCCDEnableNotification);
                              });
               })
            .value_or(false);
    }

    bool WriteValue(const GattCharacteristic& characteristic,
                    std::span<const std::uint8_t> value) override {
        const std::uint16_t handle = characteristic.attributeHandle;
        // A copy, because the work may still run after a timeout, when the caller's span is no
        // longer valid.
        const QByteArray bytes(reinterpret_cast<const char*>(value.data()),
                               static_cast<qsizetype>(value.size()));
        QtGattPlatform::Worker& worker = m_worker;
        return OnService<bool>([handle, bytes, &worker](QLowEnergyService& service, auto reply) {
                   const QLowEnergyCharacteristic c =
                       FindAttribute(MapAttributes(service).characteristics, handle);
                   if (!c.isValid())
                       return reply->Set(false);
                   AwaitWrite(worker, service, c, &QLowEnergyService::characteristicWritten,
                              QLowEnergyService::CharacteristicWriteError, reply,
                              [&service, c, bytes] {
                                  // Written with response, since Qt emits characteristicWritten
                                  // only for such writes and AwaitWrite depends on that signal.
                                  service.writeCharacteristic(c, bytes,
                                                              QLowEnergyService::WriteWithResponse);
                              });
               })
            .value_or(false);
    }

    GattEventHandle RegisterValueChanged(const GattCharacteristic& characteristic,
                                         GattValueCallback callback) override {
        // Registered first because the Qt connection made below needs the id. If connecting fails
        // or times out, the registration is taken back.
        const GattEventHandle event = m_worker.dispatcher.Register(std::move(callback));
        const std::uint16_t handle = characteristic.attributeHandle;
        QtGattPlatform::Worker& worker = m_worker;
        const bool registered =
            OnService<bool>([handle, event, &worker](QLowEnergyService& service, auto reply) {
                const QLowEnergyCharacteristic c =
                    FindAttribute(MapAttributes(service).characteristics, handle);
                if (!c.isValid())
                    return reply->Set(false);
                QObject* guard = worker.NewGuard();
                // The connection ends with the guard or with the service object, whichever goes
                // first. After a reconnect there is a new service object, so the caller has to
                // register again to receive values.
                QObject::connect(&service, &QLowEnergyService::characteristicChanged, guard,
                                 [c, event, &worker](const QLowEnergyCharacteristic& changed,
                                                     const QByteArray& value) {
                                     // The signal covers every characteristic of the service, so
                                     // the others are filtered out here.
                                     if (changed == c)
                                         worker.dispatcher.Post(
                                             event,
                                             std::vector<std::uint8_t>(value.begin(), value.end()));
                                 });
                worker.KeepRegistration(event.id, guard);
                reply->Set(true);
            }).value_or(false);
        if (registered)
            return event;
        m_worker.dispatcher.Unregister(event);
        // After a timeout the connecting work may still be queued. This removal is queued behind
        // it, so a guard that it stores late is dropped too.
        m_worker.Post([&worker, event] { worker.DropRegistration(event.id); });
        return {};
    }

private:
    // Starts a write and answers its confirmation, its error, or the device going away.
    template <typename Attribute, typename Written, typename Start>
    static void AwaitWrite(QtGattPlatform::Worker& worker, QLowEnergyService& service,
                           const Attribute& attribute, Written written,
                           QLowEnergyService::ServiceError failure,
                           ReplyPtr<std::optional<bool>> reply, Start start) {
        // The guard is the context of all the connections below, so deleting it ends them
        // together. `finish` may run again before the deferred deletion takes place; that does no
        // harm, as Reply keeps its first answer and deleteLater may be repeated.
        QObject* guard = worker.NewGuard();
        const auto finish = [reply, guard](bool ok) {
            reply->Set(ok);
            guard->deleteLater();
        };
        // Another attribute of the same service may be confirmed in the meantime, so only the
        // matching one counts.
        QObject::connect(&service, written, guard, [attribute, finish](const Attribute& done) {
            if (done == attribute)
                finish(true);
        });
        // The signal reports errors of the whole service; one of a different kind does not end
        // this write.
        QObject::connect(&service, &QLowEnergyService::errorOccurred, guard,
                         [failure, finish](QLowEnergyService::ServiceError error) {
                             if (error == failure)
                                 finish(false);
                         });
        QObject::connect(&service, &QLowEnergyService::stateChanged, guard,
                         [finish](QLowEnergyService::ServiceState state) {
                             if (state == QLowEnergyService::InvalidService)
                                 finish(false);
                         });
        QObject::connect(&service, &QObject::destroyed, guard, [finish] { finish(false); });
        // Started last, so that an answer raised during the call itself is not missed.
        start();
    }

    // Runs `work` on the discovered service; empty when it is gone or no answer came in time.
    template <typename T, typename Work>
    std::optional<T> OnService(Work work) {
        QtGattPlatform::Worker* worker = &m_worker;
        // The address and UUID are captured as copies, since the work may run after this interface
        // is gone. The optional is nested: the outer one is empty when no answer came in time, the
        // inner one when the service is missing or the work found nothing.
        const auto answer = m_worker.Call<std::optional<T>>(
            m_worker.timeouts.operationMs,
            [worker, address = m_address, uuid = m_uuid, work](ReplyPtr<std::optional<T>> reply) {
                QLowEnergyService* service = worker->DiscoveredService(address, uuid);
                if (!service)
                    return reply->Set(std::nullopt);
                work(*service, reply);
            });
        return answer ? *answer : std::nullopt;
    }

    QtGattPlatform::Worker& m_worker;
    const QString m_address;
    const QBluetoothUuid m_uuid;
};

} // namespace

QtGattPlatform::QtGattPlatform()
    : QtGattPlatform(Timeouts{}) {}

QtGattPlatform::QtGattPlatform(Timeouts timeouts)
    : m_worker(std::make_unique<Worker>(timeouts)) {}

// Defined here, where Worker is a complete type, as its owning pointer requires. Destroying the
// worker also stops its thread.
QtGattPlatform::~QtGattPlatform() = default;

std::optional<std::vector<BluetoothDevice>> QtGattPlatform::PresentDevices() {
    using Result = std::optional<std::vector<BluetoothDevice>>;
    const int timeoutMs = m_worker->timeouts.listMs;
    const auto answer = m_worker->Call<Result>(timeoutMs, [timeoutMs](ReplyPtr<Result> reply) {
        // This read occupies the worker thread until it returns. If it outlasts the call's own
        // wait, Call turns later requests away until it is done.
        const auto objects = ReadBluezObjects(timeoutMs);
        if (!objects)
            return reply->Set(std::nullopt);
        // An empty list means that BlueZ reported no devices. An empty optional means that it
        // could not be read or gave no answer in time.
        std::vector<BluetoothDevice> devices;
        for (const BluezDevice& device : objects->devices) {
            devices.push_back({device.alias.toStdString(),
                               BluetoothHardwareId(device.address.toStdString()),
                               !device.connected});
        }
        reply->Set(Result(std::move(devices)));
    });
    return answer ? *answer : std::nullopt;
}

std::optional<std::vector<std::string>> QtGattPlatform::GattServiceInterfacePaths() {
    using Result = std::optional<std::vector<std::string>>;
    const int timeoutMs = m_worker->timeouts.listMs;
    const auto answer = m_worker->Call<Result>(timeoutMs, [timeoutMs](ReplyPtr<Result> reply) {
        const auto objects = ReadBluezObjects(timeoutMs);
        if (!objects)
            return reply->Set(std::nullopt);
        // Services are matched to devices by object path, so a connected and resolved device with
        // three services adds three paths. One that is connected but not yet resolved adds none.
        std::vector<std::string> paths;
        for (const BluezService& service : objects->services) {
            for (const BluezDevice& device : objects->devices) {
                // Only a resolved device answers Open without waiting for its connection.
                if (device.objectPath == service.devicePath && device.connected &&
                    device.servicesResolved)
                    paths.push_back(
                        GattServiceInterfacePath(device.address.toStdString(), device.pnpId,
                                                 ToGattUuid(QBluetoothUuid(service.uuid))));
            }
        }
        reply->Set(Result(std::move(paths)));
    });
    return answer ? *answer : std::nullopt;
}

std::unique_ptr<GattServiceInterface> QtGattPlatform::Open(const std::string& path) {
    // A path that does not parse fails here, before the worker or the device is involved.
    const auto parts = ParseGattServiceInterfacePath(path);
    if (!parts)
        return nullptr;
    const QString address = QString::fromStdString(parts->address);
    const QBluetoothUuid uuid = ToQtUuid(parts->service);
    Worker& worker = *m_worker;
    // Everything except the worker is captured by value, because the connection may be settled
    // after Call has given up.
    const auto ensure = [&worker, address, uuid](ReplyPtr<bool> reply) {
        worker.EnsureService(
            address, uuid, [reply](QLowEnergyService* service) { reply->Set(service != nullptr); });
    };
    // A timeout does not cancel the attempt. It goes on in the worker's slots, so a later Open can
    // join it or find the service already discovered.
    if (!worker.Call<bool>(worker.timeouts.openMs, ensure).value_or(false))
        return nullptr;
    return std::make_unique<QtGattServiceInterface>(worker, address, uuid);
}

bool QtGattPlatform::UnregisterValueChanged(GattEventHandle handle) {
    // The dispatcher goes first, so the callback has stopped by the time this returns, unless the
    // call comes from that callback. The Qt connection is cut later on the worker thread; values
    // that still arrive until then are dropped by the dispatcher, which no longer knows the id.
    const bool existed = m_worker->dispatcher.Unregister(handle);
    Worker& worker = *m_worker;
    worker.Post([&worker, handle] { worker.DropRegistration(handle.id); });
    return existed;
}

} // namespace velqor::ble
