/*
 * Lists and opens HID collections on Linux and reports their coming and going. Udev supplies the
 * hidraw nodes, and DescribeInterface turns what DescribeNode gathers about each into one entry
 * per collection. Enumerate and Open each scan afresh, so a path is matched against the nodes
 * present at that moment. An opened collection uses its node twice: a ReportReader for input, a
 * hidapi handle for the rest. Apart from this, a monitor thread started by the constructor turns
 * udev events into PublishDeviceChange calls.
 */
#include "platform/hid/HidrawBackend.h"

#include "platform/hid/InterfaceDescription.h"
#include "platform/hid/ReportReader.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <hidapi/hidapi.h>
#include <iterator>
#include <libudev.h>
#include <map>
#include <mutex>
#include <optional>
#include <poll.h>
#include <strings.h>
#include <sys/eventfd.h>
#include <thread>
#include <unistd.h>

namespace velqor::hid {
namespace {

// One hidraw node: syspath is the key in the monitor's map, devnode is what gets opened, and infos
// holds its collections.
struct Node {
    std::string syspath;
    std::string devnode;
    std::vector<DeviceInfo> infos;
};

// Base 16 applies with or without a prefix, so "0110" gives 0x0110. The fallback covers a null
// device or a missing attribute; text without hex digits gives 0 instead.
unsigned long HexAttribute(udev_device* device, const char* name, unsigned long fallback) {
    const char* value = device ? udev_device_get_sysattr_value(device, name) : nullptr;
    return value ? std::strtoul(value, nullptr, 16) : fallback;
}

// Reads up to the end of the file rather than by its size, which sysfs need not report truly. A
// file that cannot be opened gives an empty vector.
std::vector<std::uint8_t> ReadFile(const std::string& fileName) {
    std::ifstream file(fileName, std::ios::binary);
    return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

// The parent devices and strings obtained here belong to hidraw: they are not unreferenced, and
// what outlives the call is copied into the Node. No value means the node is to be skipped.
std::optional<Node> DescribeNode(udev_device* hidraw) {
    const char* devnode = udev_device_get_devnode(hidraw);
    udev_device* hid = udev_device_get_parent_with_subsystem_devtype(hidraw, "hid", nullptr);
    const char* hidId = hid ? udev_device_get_property_value(hid, "HID_ID") : nullptr;
    unsigned bus = 0, vendor = 0, product = 0;
    // HID_ID holds three hex fields: "0003:00001234:0000ABCD" gives bus 3, vendor 0x1234, product
    // 0xABCD. Passing this test also proves hid non-null for the uses below.
    if (!devnode || !hidId || std::sscanf(hidId, "%x:%x:%x", &bus, &vendor, &product) != 3) {
        return std::nullopt;
    }
    InterfaceFacts facts;
    facts.bus = static_cast<std::uint16_t>(bus);
    facts.vendorId = static_cast<std::uint16_t>(vendor);
    facts.productId = static_cast<std::uint16_t>(product);
    facts.reportDescriptor =
        ReadFile(std::string(udev_device_get_syspath(hid)) + "/report_descriptor");
    if (facts.bus == kBusUsb) {
        udev_device* interface =
            udev_device_get_parent_with_subsystem_devtype(hidraw, "usb", "usb_interface");
        udev_device* usb =
            udev_device_get_parent_with_subsystem_devtype(hidraw, "usb", "usb_device");
        // Only the USB device is required, since its sysfs name identifies the instance. A missing
        // interface is tolerated: HexAttribute then returns 0.
        if (!usb) {
            return std::nullopt;
        }
        facts.interfaceNumber = static_cast<int>(HexAttribute(interface, "bInterfaceNumber", 0));
        facts.release = static_cast<std::uint16_t>(HexAttribute(usb, "bcdDevice", 0));
        facts.deviceName = udev_device_get_sysname(usb);
    } else {
        // Buses other than Bluetooth come here too; DescribeInterface returns nothing for them,
        // and the empty check below drops the node. The release stays 0 on this branch.
        const char* uniq = udev_device_get_property_value(hid, "HID_UNIQ");
        facts.deviceName = uniq ? uniq : "";
    }
    Node node{udev_device_get_syspath(hidraw), devnode, DescribeInterface(facts)};
    if (node.infos.empty()) {
        return std::nullopt;
    }
    return node;
}

// A null context or a failed enumeration gives an empty list, the same result as having no nodes.
std::vector<Node> ScanNodes(udev* context) {
    std::vector<Node> nodes;
    udev_enumerate* enumerate = context ? udev_enumerate_new(context) : nullptr;
    if (!enumerate) {
        return nodes;
    }
    udev_enumerate_add_match_subsystem(enumerate, "hidraw");
    udev_enumerate_scan_devices(enumerate);
    udev_list_entry* entry = nullptr;
    udev_list_entry_foreach(entry, udev_enumerate_get_list_entry(enumerate)) {
        udev_device* device =
            udev_device_new_from_syspath(context, udev_list_entry_get_name(entry));
        // Null when the node vanished between the scan and this lookup; the others are still
        // collected.
        if (device) {
            if (auto node = DescribeNode(device)) {
                nodes.push_back(std::move(*node));
            }
            udev_device_unref(device);
        }
    }
    udev_enumerate_unref(enumerate);
    return nodes;
}

// A fresh udev context per scan: contexts are not shared between threads.
std::vector<Node> ScanNodes() {
    udev* context = udev_new();
    std::vector<Node> nodes = ScanNodes(context);
    if (context) {
        udev_unref(context);
    }
    return nodes;
}

// One collection of a node. Output and feature reports go through hidapi, which keeps per-device
// error state, so those calls are serialised. Input reports come from a reader of the node's own,
// which a stop can wake and which passes on this collection's reports only.
class HidrawDevice final : public Device {
public:
    // Takes ownership of both handles; device must not be null.
    HidrawDevice(::hid_device* device, std::unique_ptr<ReportReader> reader,
                 ReportLengths collection)
        : device_(device)
        , reader_(std::move(reader))
        , collection_(std::move(collection)) {}
    // The reader closes its own descriptors when the members are destroyed, after this body. No
    // other thread may still be inside a call on this object.
    ~HidrawDevice() override { ::hid_close(device_); }

    // Takes no lock: a read may wait without limit, and holding mutex_ meanwhile would block the
    // writes and feature reports of other threads.
    int Read(std::span<unsigned char> buffer, int timeoutMs) override {
        return reader_->Read(buffer, timeoutMs);
    }
    void InterruptReads() override { reader_->Interrupt(); }
    int Write(std::span<const unsigned char> data) override {
        std::lock_guard lock(mutex_);
        return ::hid_write(device_, data.data(), data.size());
    }
    int SendFeatureReport(std::span<const unsigned char> data) override {
        std::lock_guard lock(mutex_);
        return ::hid_send_feature_report(device_, data.data(), data.size());
    }
    int GetFeatureReport(std::span<unsigned char> buffer) override {
        std::lock_guard lock(mutex_);
        return ::hid_get_feature_report(device_, buffer.data(), buffer.size());
    }
    const ReportLengths& Collection() const override { return collection_; }

private:
    ::hid_device* device_;
    std::unique_ptr<ReportReader> reader_;
    const ReportLengths collection_;
    std::mutex mutex_;
};

class HidrawBackend final : public Backend {
public:
    // A monitor that cannot start costs only the change notices; Enumerate and Open use contexts
    // of their own and still work.
    HidrawBackend() { StartMonitor(); }

    // The thread uses wakeFd_, monitor_ and known_, so it is woken and joined before anything is
    // released. Each resource is tested by itself because StartMonitor may have stopped at any
    // step.
    ~HidrawBackend() override {
        if (thread_.joinable()) {
            const std::uint64_t one = 1;
            [[maybe_unused]] const auto written = ::write(wakeFd_, &one, sizeof one);
            thread_.join();
        }
        if (wakeFd_ >= 0) {
            ::close(wakeFd_);
        }
        if (monitor_) {
            udev_monitor_unref(monitor_);
        }
        if (udev_) {
            udev_unref(udev_);
        }
    }

    int Init() override { return ::hid_init(); }

    // An id of 0 matches everything: (0x1234, 0) returns the collections of all products of vendor
    // 0x1234.
    std::vector<DeviceInfo> Enumerate(std::uint16_t vendorId, std::uint16_t productId) override {
        std::vector<DeviceInfo> result;
        // The scanned vector lives until the loop ends, so matching entries can be moved out of
        // it.
        for (Node& node : ScanNodes()) {
            for (DeviceInfo& info : node.infos) {
                if ((vendorId == 0 || info.vendor_id == vendorId) &&
                    (productId == 0 || info.product_id == productId)) {
                    result.push_back(std::move(info));
                }
            }
        }
        return result;
    }

    std::unique_ptr<Device> Open(std::string_view path) override {
        // A copy, because strcasecmp needs a terminated string and a string_view need not be one.
        const std::string wanted(path);
        for (const Node& node : ScanNodes()) {
            const auto match = std::ranges::find_if(node.infos, [&](const DeviceInfo& info) {
                return ::strcasecmp(info.path.c_str(), wanted.c_str()) == 0;
            });
            if (match != node.infos.end()) {
                // The first match decides: if either handle cannot be opened the result is null
                // and no further node is tried. A reader opened before hidapi failed is closed on
                // return.
                auto reader = ReportReader::Open(node.devnode, match->reports);
                ::hid_device* device = reader ? ::hid_open_path(node.devnode.c_str()) : nullptr;
                return device ? std::make_unique<HidrawDevice>(device, std::move(reader),
                                                               match->reports)
                              : nullptr;
            }
        }
        return nullptr;
    }

private:
    // Receiving is enabled before the scan, so a node that appears meanwhile is not missed; if
    // both see it, its map entry is just overwritten. The thread starts last, which lets this
    // function fill known_ without a lock.
    void StartMonitor() {
        udev_ = udev_new();
        // The "udev" source delivers events after the udev rules have run, unlike the raw "kernel"
        // one.
        monitor_ = udev_ ? udev_monitor_new_from_netlink(udev_, "udev") : nullptr;
        if (!monitor_ ||
            udev_monitor_filter_add_match_subsystem_devtype(monitor_, "hidraw", nullptr) < 0 ||
            udev_monitor_enable_receiving(monitor_) < 0) {
            return;
        }
        wakeFd_ = ::eventfd(0, EFD_CLOEXEC);
        if (wakeFd_ < 0) {
            return;
        }
        // Known before the first event, so that the removal of a present node has its paths.
        for (Node& node : ScanNodes(udev_)) {
            known_[node.syspath] = std::move(node.infos);
        }
        thread_ = std::thread([this] { RunMonitor(); });
    }

    void RunMonitor() {
        pollfd fds[2] = {{udev_monitor_get_fd(monitor_), POLLIN, 0}, {wakeFd_, POLLIN, 0}};
        for (;;) {
            if (::poll(fds, 2, -1) < 0) {
                if (errno == EINTR) {
                    continue;
                }
                return;
            }
            // Tested before the monitor, so shutdown does not wait for queued events to be
            // handled.
            if (fds[1].revents != 0) {
                return;
            }
            // One event is taken per pass; while more are queued, the next poll returns at once.
            if (fds[0].revents & POLLIN) {
                if (udev_device* device = udev_monitor_receive_device(monitor_)) {
                    HandleEvent(device);
                    udev_device_unref(device);
                }
            }
        }
    }

    void HandleEvent(udev_device* device) {
        const char* action = udev_device_get_action(device);
        const char* syspath = udev_device_get_syspath(device);
        if (!action || !syspath) {
            return;
        }
        if (std::strcmp(action, "add") == 0) {
            // A node that cannot be described is neither recorded nor published, so its removal
            // stays silent too.
            if (auto node = DescribeNode(device)) {
                known_[node->syspath] = node->infos;
                for (const DeviceInfo& info : node->infos) {
                    PublishDeviceChange(DBT_DEVICEARRIVAL, info.path);
                }
            }
        } else if (std::strcmp(action, "remove") == 0) {
            // The sysfs attributes are gone by now, so the paths come from the map, and a node not
            // in it publishes nothing.
            const auto it = known_.find(syspath);
            if (it != known_.end()) {
                const std::vector<DeviceInfo> infos = std::move(it->second);
                known_.erase(it);
                for (const DeviceInfo& info : infos) {
                    PublishDeviceChange(DBT_DEVICEREMOVECOMPLETE, info.path);
                }
            }
        }
    }

    udev* udev_ = nullptr;
    udev_monitor* monitor_ = nullptr;
    // Stays -1 until StartMonitor makes the event, which the destructor writes to in order to end
    // the thread.
    int wakeFd_ = -1;
    std::thread thread_;
    // Paths of every present node, by sysfs path; used by the monitor thread only.
    std::map<std::string, std::vector<DeviceInfo>> known_;
};

} // namespace

std::shared_ptr<Backend> CreateHidrawBackend() {
    return std::make_shared<HidrawBackend>();
}

} // namespace velqor::hid
