/*
 * Plays the Bluetooth side in memory: the listings give devices and interface paths, Open turns a
 * path into an Interface, and that object serves attributes, takes writes and registers callbacks.
 * An Interface holds the platform by reference and its mouse by address, so it must not outlive
 * the platform but may outlive the mouse. Notify reaches a callback only after both a registration
 * and a write to the client configuration. m_mutex guards the shared lists and counters; where
 * both mutexes are taken, m_callbackMutex comes first.
 */
#include "emulator/FakeGattPlatform.h"

#include "emulator/EmulatorTrace.h"
#include "platform/win/Clock.h"

#include <algorithm>

namespace velqor::emulator {

using namespace ble;

namespace {

// The long form puts the 16-bit value on the 128-bit base UUID, so callers have to match both
// spellings of one characteristic.
GattUuid Uuid16(std::uint16_t value, bool longForm) {
    return longForm ? GattUuid::OnBase(value) : GattUuid::Short(value);
}

} // namespace

class FakeGattPlatform::Interface final : public GattServiceInterface {
public:
    Interface(FakeGattPlatform& platform, std::string address, std::uint16_t service)
        : m_platform(platform)
        , m_address(std::move(address))
        , m_service(service) {}

    std::optional<std::vector<GattService>> Services() override {
        const std::lock_guard lock(m_platform.m_mutex);
        if (!m_platform.Find(m_address))
            return std::nullopt;
        // An interface stands for one service, so the list has a single entry, in the short form
        // even when the mouse reports long UUIDs.
        return std::vector<GattService>{
            {m_service, GattUuid::Short(m_service == kVendorService ? 0xFEE0 : 0x1800)}};
    }

    std::optional<std::vector<GattCharacteristic>> Characteristics(const GattService&) override {
        const std::lock_guard lock(m_platform.m_mutex);
        const Mouse* mouse = m_platform.Find(m_address);
        if (!mouse)
            return std::nullopt;
        // Any handle but kVendorService is the 0x1800 service, which offers one readable
        // characteristic and nothing to write or subscribe to.
        if (m_service != kVendorService) {
            GattCharacteristic name{m_service, 0x0003, GattUuid::Short(0x2A00)};
            name.isReadable = true;
            return std::vector<GattCharacteristic>{name};
        }
        const bool longForm = mouse->config.longUuids;
        GattCharacteristic write{m_service, kWriteHandle, Uuid16(0xFEE3, longForm)};
        write.isWritable = true;
        GattCharacteristic notify{m_service, kNotifyHandle, Uuid16(0xFEE4, longForm)};
        notify.isNotifiable = true;
        return std::vector<GattCharacteristic>{write, notify};
    }

    std::optional<std::vector<GattDescriptor>>
    Descriptors(const GattCharacteristic& characteristic) override {
        const std::lock_guard lock(m_platform.m_mutex);
        if (!m_platform.Find(m_address))
            return std::nullopt;
        // Just the notifying characteristic has a descriptor; an empty list means none, while
        // nullopt means the mouse is gone.
        if (characteristic.attributeHandle != kNotifyHandle)
            return std::vector<GattDescriptor>{};
        return std::vector<GattDescriptor>{
            {m_service, kNotifyHandle, kClientConfigurationHandle, GattUuid::Short(0x2902)}};
    }

    bool SubscribeToNotifications(const GattDescriptor& descriptor) override {
        // The wait comes before the lock, so a slow call does not hold up other threads that use
        // the platform.
        m_platform.WaitLatency();
        const std::lock_guard lock(m_platform.m_mutex);
        Mouse* mouse = m_platform.Find(m_address);
        if (!mouse)
            return false;
        // The write is logged whatever the descriptor; 01 00 is the little-endian value 1, which
        // turns notifications on.
        m_platform.m_transfers.push_back({FakeTransfer::Kind::DescriptorWrite,
                                          m_address,
                                          descriptor.attributeHandle,
                                          {0x01, 0x00}});
        // The flag belongs to the mouse, not to this interface, so it stays set after the
        // interface is destroyed and starts at false again when a mouse is removed and added anew.
        if (descriptor.attributeHandle == kClientConfigurationHandle)
            mouse->subscribed = true;
        return true;
    }

    bool WriteValue(const GattCharacteristic& characteristic,
                    std::span<const std::uint8_t> value) override {
        const std::lock_guard lock(m_platform.m_mutex);
        if (!m_platform.Find(m_address))
            return false;
        // An injected failure uses up one count and leaves no log entry. After FailNextWrites(2)
        // the first two writes to present mice return false and the third is logged. Descriptor
        // writes do not touch the count.
        if (m_platform.m_failWrites > 0) {
            --m_platform.m_failWrites;
            return false;
        }
        m_platform.m_transfers.push_back({FakeTransfer::Kind::CharacteristicWrite, m_address,
                                          characteristic.attributeHandle,
                                          std::vector<std::uint8_t>(value.begin(), value.end())});
        TraceBytes("0xFEE3 took a write", value);
        return true;
    }

    GattEventHandle RegisterValueChanged(const GattCharacteristic& characteristic,
                                         GattValueCallback callback) override {
        const std::lock_guard lock(m_platform.m_mutex);
        // Registration does not need the subscription to exist yet; Notify checks that separately
        // when a value is sent.
        if (!m_platform.Find(m_address) || characteristic.attributeHandle != kNotifyHandle)
            return {};
        // Ids count up from 1 across all mice and are not reused, so an old handle cannot remove a
        // newer registration.
        const std::uint64_t id = m_platform.m_nextRegistration++;
        m_platform.m_registrations.push_back({id, m_address, std::move(callback)});
        return GattEventHandle{id};
    }

private:
    FakeGattPlatform& m_platform;
    const std::string m_address;
    const std::uint16_t m_service;
};

// The caller must hold m_mutex and drop the pointer before releasing it, because adding or
// removing a mouse moves the vector's elements. With duplicate addresses the first one added is
// found.
FakeGattPlatform::Mouse* FakeGattPlatform::Find(const std::string& address) {
    const auto found = std::find_if(m_mice.begin(), m_mice.end(), [&](const Mouse& mouse) {
        return mouse.config.address == address;
    });
    return found == m_mice.end() ? nullptr : &*found;
}

void FakeGattPlatform::AddMouse(const FakeBleMouse& mouse) {
    const std::lock_guard lock(m_mutex);
    m_mice.push_back({mouse});
}

void FakeGattPlatform::RemoveMouse(const std::string& address) {
    // Taking the callback mutex first waits for a running Notify to finish, so no callback for
    // this mouse runs after the return. A callback must therefore not call this itself: the mutex
    // is not recursive.
    const std::lock_guard calling(m_callbackMutex);
    const std::lock_guard lock(m_mutex);
    std::erase_if(m_mice, [&](const Mouse& mouse) { return mouse.config.address == address; });
    std::erase_if(m_registrations, [&](const Registration& registration) {
        return registration.address == address;
    });
}

void FakeGattPlatform::SetAdapterPresent(bool present) {
    const std::lock_guard lock(m_mutex);
    // Read by the listings and by Open; interfaces that are already open look just for their
    // mouse.
    m_adapterPresent = present;
}

void FakeGattPlatform::FailNextWrites(int count) {
    const std::lock_guard lock(m_mutex);
    // Replaces what is left of an earlier count; zero ends the failures.
    m_failWrites = count;
}

int FakeGattPlatform::Notify(const std::string& address, const std::vector<std::uint8_t>& value) {
    // Stays locked until the last callback has returned, which also keeps two notifications from
    // overlapping.
    const std::lock_guard calling(m_callbackMutex);
    std::vector<GattValueCallback> callbacks;
    {
        // Callbacks are copied under m_mutex and run after it is released, so a callback may write
        // to the mouse or read the log without deadlock.
        const std::lock_guard lock(m_mutex);
        const Mouse* mouse = Find(address);
        if (!mouse || !mouse->subscribed)
            return 0;
        for (const Registration& registration : m_registrations) {
            if (registration.address == address)
                callbacks.push_back(registration.callback);
        }
    }
    if (!callbacks.empty())
        TraceBytes("0xFEE4 notifies", value);
    for (const GattValueCallback& callback : callbacks)
        callback(value);
    return static_cast<int>(callbacks.size());
}

std::vector<FakeTransfer> FakeGattPlatform::Transfers() const {
    const std::lock_guard lock(m_mutex);
    return m_transfers;
}

int FakeGattPlatform::Registrations() const {
    const std::lock_guard lock(m_mutex);
    return static_cast<int>(m_registrations.size());
}

int FakeGattPlatform::OpenCount() const {
    const std::lock_guard lock(m_mutex);
    // Counts successful opens over the platform's whole life; closing an interface does not lower
    // it.
    return m_opens;
}

void FakeGattPlatform::WaitLatency() const {
    // The atomic is read once, so the value tested is the value slept. Call this without m_mutex
    // held.
    if (const std::int64_t ms = m_latencyMs; ms > 0)
        win::Sleep(ms);
}

std::optional<std::vector<BluetoothDevice>> FakeGattPlatform::PresentDevices() {
    WaitLatency();
    const std::lock_guard lock(m_mutex);
    std::vector<BluetoothDevice> devices;
    // A missing adapter gives an empty list, not the nullopt that the return type also allows.
    if (!m_adapterPresent)
        return devices;
    // Disconnected mice are listed too, with the last field true; they are left out of the
    // interface paths below.
    for (const Mouse& mouse : m_mice)
        devices.push_back(
            {mouse.config.name,
             mouse.config.hardwareId.value_or(BluetoothHardwareId(mouse.config.address)),
             !mouse.config.connected});
    return devices;
}

std::optional<std::vector<std::string>> FakeGattPlatform::GattServiceInterfacePaths() {
    WaitLatency();
    const std::lock_guard lock(m_mutex);
    std::vector<std::string> paths;
    if (!m_adapterPresent)
        return paths;
    for (const Mouse& mouse : m_mice) {
        if (!mouse.config.connected)
            continue;
        // Two paths per connected mouse, so two connected mice give four.
        for (const std::uint16_t service : {std::uint16_t{0x1800}, std::uint16_t{0xFEE0}})
            paths.push_back(GattServiceInterfacePath(mouse.config.address, mouse.config.pnpId,
                                                     GattUuid::Short(service)));
    }
    return paths;
}

std::unique_ptr<GattServiceInterface> FakeGattPlatform::Open(const std::string& path) {
    const auto parts = ParseGattServiceInterfacePath(path);
    WaitLatency();
    const std::lock_guard lock(m_mutex);
    // A path that does not parse is treated like an unknown mouse, and the latency has been waited
    // by then in either case.
    const Mouse* mouse = parts ? Find(parts->address) : nullptr;
    if (!m_adapterPresent || !mouse || !mouse->config.connected)
        return nullptr;
    ++m_opens;
    const bool vendor = UuidMatches(parts->service, 0xFEE0);
    return std::make_unique<Interface>(*this, parts->address,
                                       vendor ? kVendorService : std::uint16_t{0x0001});
}

bool FakeGattPlatform::UnregisterValueChanged(GattEventHandle handle) {
    // Waits for callbacks in progress, so the caller may free what its callback uses once this
    // returns. Calling it from inside a callback would deadlock. A handle already removed gives
    // false.
    const std::lock_guard calling(m_callbackMutex);
    const std::lock_guard lock(m_mutex);
    return std::erase_if(m_registrations, [&](const Registration& registration) {
               return registration.id == handle.id;
           }) > 0;
}

} // namespace velqor::emulator
