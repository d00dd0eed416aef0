/*
 * Finds the GATT interfaces that belong to the page's mouse, then writes to them or subscribes to
 * their notifications. SetMatchTokens supplies two texts and a scan supplies the addresses; each
 * operation copies both into a MatchState and walks the platform's interface paths with that copy,
 * so no platform call runs while m_lock is held. Subscribing scans first, but writing uses the
 * table as it stands and reaches nothing until a scan has filled it. A generation count shows a
 * subscription whether the tokens changed while it ran.
 */
#include "CBleGattLink.h"

#include "BleTrace.h"

#include <algorithm>
#include <cctype>
#include <string_view>
#include <utility>
#include <vector>

namespace velqor::ble {

namespace {

constexpr std::size_t kMaxAddressLength = 259;
constexpr std::size_t kShortestEvent = 4;

std::string UpperCase(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
    return text;
}

// The second of the non-empty pieces between "_", as strtok gives them.
std::optional<std::string> SecondToken(std::string_view text) {
    // Counts only non-empty pieces: an empty one fails the first test and leaves index alone.
    // "BTHLE\Dev_aabbccddeeff" has the pieces "BTHLE\Dev" (0) and "aabbccddeeff" (1), and the
    // latter is returned. Where no further "_" follows, the piece runs to the end of the text.
    int index = 0;
    std::size_t start = 0;
    while (start < text.size()) {
        const std::size_t end = std::min(text.find('_', start), text.size());
        if (end > start && index++ == 1)
            return std::string(text.substr(start, end - start));
        start = end + 1;
    }
    return std::nullopt;
}

} // namespace

// The tokens and addresses as they stood at one moment. Matching against this copy needs no lock
// and is not disturbed by a later scan or token change.
struct CBleGattLink::MatchState {
    std::uint64_t generation = 0;
    std::string vidToken;
    std::string pidToken;
    std::vector<std::string> addresses; // upper-cased, entries 0 … m_iBleNum − 1

    bool Enabled() const { return !vidToken.empty() && !pidToken.empty(); }

    bool Chooses(const std::string& path) const {
        // A path needs both tokens and at least one listed address. Only the path and the
        // addresses are upper-cased; the tokens are compared as given, so their letters have to be
        // upper case to match.
        const std::string upper = UpperCase(path);
        if (upper.find(vidToken) == std::string::npos || upper.find(pidToken) == std::string::npos)
            return false;
        return std::any_of(addresses.begin(), addresses.end(), [&](const std::string& address) {
            return upper.find(address) != std::string::npos;
        });
    }
};

namespace {

// Opens each chosen interface and hands each characteristic of its first service that `wanted`
// accepts, with the open interface, to `work`, until `work` returns true. True when it did.
template <typename Wanted, typename Work>
bool ForEachChosenCharacteristic(GattPlatform& platform, const auto& match, Wanted wanted,
                                 Work work) {
    const auto paths = platform.GattServiceInterfacePaths();
    if (!paths)
        return false;
    for (const std::string& path : *paths) {
        if (!match.Chooses(path))
            continue;
        // The handle lives for one pass of the loop, so an interface is closed before the next one
        // is opened.
        const std::unique_ptr<GattServiceInterface> handle = platform.Open(path);
        if (!handle)
            continue;
        const auto services = handle->Services();
        // A failed listing and an empty one are treated alike: the search moves on to the next
        // interface.
        if (!services || services->empty()) {
            BleTrace("BluetoothGATTGetServices - Buffer Size %d\r\n",
                     services ? static_cast<int>(services->size()) : 0);
            continue;
        }
        const auto characteristics = handle->Characteristics(services->front());
        if (!characteristics || characteristics->empty()) {
            BleTrace("BluetoothGATTGetCharacteristics - Buffer Size %d\r\n",
                     characteristics ? static_cast<int>(characteristics->size()) : 0);
            continue;
        }
        for (const GattCharacteristic& characteristic : *characteristics) {
            if (!wanted(characteristic))
                continue;
            BleTrace("%s\r\n", path.c_str());
            // The result of work steers the whole search. A write returns true at its first
            // success and stops there; a subscription returns false each time and so visits every
            // match.
            if (work(*handle, characteristic))
                return true;
        }
    }
    return false;
}

} // namespace

CBleGattLink::CBleGattLink() = default;

CBleGattLink::CBleGattLink(GattPlatform& platform)
    : m_platform(&platform) {}

GattPlatform& CBleGattLink::Platform() const {
    // Looked up at each call, so a default platform installed after this object was built is still
    // picked up.
    return m_platform ? *m_platform : DefaultGattPlatform();
}

void CBleGattLink::SetMatchTokens(const std::string& vidToken, const std::string& pidToken) {
    const std::lock_guard lock(m_lock);
    m_strVidToken = vidToken;
    m_strPidToken = pidToken;
    // The count rises even when the texts stay the same, so a subscription already running is
    // treated as outdated and its registration is undone.
    ++m_tokenGeneration;
}

std::string CBleGattLink::VidToken() const {
    const std::lock_guard lock(m_lock);
    return m_strVidToken;
}

std::string CBleGattLink::PidToken() const {
    const std::lock_guard lock(m_lock);
    return m_strPidToken;
}

std::int32_t CBleGattLink::BleDeviceCount() const {
    const std::lock_guard lock(m_lock);
    return m_iBleNum;
}

BleDeviceEntry CBleGattLink::BleDevice(int index) const {
    const std::lock_guard lock(m_lock);
    return index >= 0 && index < kMaxBleDevices ? m_BleDevice[index] : BleDeviceEntry{};
}

CBleGattLink::MatchState CBleGattLink::TakeMatchState() const {
    const std::lock_guard lock(m_lock);
    // The generation is read under the same lock as the tokens, so it surely belongs to them.
    MatchState match{m_tokenGeneration, m_strVidToken, m_strPidToken, {}};
    match.addresses.reserve(m_iBleNum);
    for (int i = 0; i < m_iBleNum; ++i)
        match.addresses.push_back(UpperCase(m_BleDevice[i].szAddress));
    return match;
}

void CBleGattLink::ScanBleDevices() {
    // The enumeration may wait on the stack, so it finishes before the lock is taken. If it fails,
    // the table is left with a count of 0.
    const auto devices = Platform().PresentDevices();
    const std::lock_guard lock(m_lock);
    m_iBleNum = 0;
    if (!devices)
        return;
    for (const BluetoothDevice& device : *devices) {
        // Devices beyond the table's 1000 entries are ignored.
        if (m_iBleNum == kMaxBleDevices)
            break;
        if (device.disconnected || !device.friendlyName || !device.hardwareId)
            continue;
        if (const auto address = SecondToken(*device.hardwareId)) {
            BleDeviceEntry& entry = m_BleDevice[m_iBleNum];
            entry.iValid = 1;
            entry.szAddress = address->substr(0, kMaxAddressLength);
        }
        ++m_iBleNum;
    }
    BleTrace("m_iBleNum = %d\r\n", m_iBleNum);
}

std::int32_t CBleGattLink::SubscribeNotifications(const GattValueCallback& callback) {
    // Checked before the scan, so that a link that is down costs no enumeration.
    if (!TakeMatchState().Enabled())
        return 0;
    ScanBleDevices();
    // Taken again because the scan has just replaced the addresses that the paths are matched
    // against.
    const MatchState match = TakeMatchState();
    // A notification shorter than one whole event is dropped here.
    const GattValueCallback forward = [callback](std::span<const std::uint8_t> value) {
        // The wrapper holds its own copy of the callback, since the registration outlives this
        // call.
        if (value.size() >= kShortestEvent && callback)
            callback(value);
    };
    const auto notifiable = [](const GattCharacteristic& characteristic) {
        return UuidMatches(characteristic.uuid, kNotifyCharacteristicUuid) &&
               characteristic.isNotifiable;
    };
    ForEachChosenCharacteristic(
        Platform(), match, notifiable,
        [&](GattServiceInterface& handle, const GattCharacteristic& characteristic) {
            if (const auto descriptors = handle.Descriptors(characteristic)) {
                for (const GattDescriptor& descriptor : *descriptors) {
                    if (descriptor.attributeHandle < 255 &&
                        handle.SubscribeToNotifications(descriptor))
                        BleTrace("setting notification for service handle %x\n",
                                 descriptor.serviceHandle);
                }
            } else {
                BleTrace("BluetoothGATTGetDescriptors - Buffer Size %x\r\n", 0);
            }
            BleTrace("Setting Notification for ServiceHandle %d\n", characteristic.serviceHandle);
            if (const GattEventHandle event = handle.RegisterValueChanged(characteristic, forward))
                KeepRegistration(event, match.generation);
            else
                BleTrace("BluetoothGATTRegisterEvent - Actual Data %x\r\n", 0);
            return false;
        });
    return 0;
}

std::int32_t CBleGattLink::WriteCharacteristic(const std::uint8_t* data, std::int32_t length) {
    const MatchState match = TakeMatchState();
    if (!match.Enabled())
        return 0;
    // This has to come before the span is built: a negative length cast to size_t would become a
    // huge size. A null pointer is accepted only with length 0, which makes an empty value.
    if (length < 0 || length > kMaxWriteLength || (!data && length > 0))
        return 0;
    const std::span<const std::uint8_t> value(data, static_cast<std::size_t>(length));
    const auto writable = [](const GattCharacteristic& characteristic) {
        return UuidMatches(characteristic.uuid, kWriteCharacteristicUuid) &&
               characteristic.isWritable;
    };
    const bool written = ForEachChosenCharacteristic(
        Platform(), match, writable,
        [&](GattServiceInterface& handle, const GattCharacteristic& characteristic) {
            BleTrace("Value Add: %p\r\n", static_cast<const void*>(data));
            if (handle.WriteValue(characteristic, value)) {
                BleTrace("Write Success!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!\r\n");
                return true;
            }
            // A refused write is not final; the search tries the next writable match.
            BleTrace("Write fail!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!\r\n");
            return false;
        });
    return written ? 1 : 0;
}

void CBleGattLink::KeepRegistration(GattEventHandle event, std::uint64_t generation) {
    {
        // Comparing and storing under one lock keeps SetMatchTokens from slipping in between.
        const std::lock_guard lock(m_lock);
        if (generation == m_tokenGeneration) {
            m_hGattEvent = event;
            return;
        }
    }
    // The link went down (or came up anew) while this subscription ran.
    Platform().UnregisterValueChanged(event);
}

bool CBleGattLink::UnregisterNotifications() {
    GattEventHandle event;
    {
        const std::lock_guard lock(m_lock);
        // Taking the handle out and clearing it is one step under the lock, so two callers cannot
        // undo the same registration. The platform call follows outside the lock because it may
        // wait for a running callback, which could itself need m_lock.
        event = std::exchange(m_hGattEvent, {});
    }
    // With no registration held, the result is false and the platform is not called.
    return event && Platform().UnregisterValueChanged(event);
}

bool CBleGattLink::Subscribed() const {
    const std::lock_guard lock(m_lock);
    return static_cast<bool>(m_hGattEvent);
}

} // namespace velqor::ble
