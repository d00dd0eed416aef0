// velqor-usb-gadget: presents emulated mice and receivers as real USB HID devices of this kernel
// (configfs gadgets on dummy_hcd) and checks the first full apply each of them receives.
//
//   velqor-usb-gadget [--log FILE] DEVICE...
//   DEVICE: KIND:MODEL[:exact][@UDC], KIND one of cable, receiver, 4k, 4k-handshake; "exact"
//   declares each packet's report at the packet's own length instead of at 64 bytes; UDC
//   defaults to dummy_udc.<index of the device>. "other" is a plain mouse of another vendor
//   (the model's product id, vendor 0x1D58) that gets nothing.
//
// Prints "ready NAME" once a device is attached, "PASS NAME ..." or "FAIL NAME ..." when its
// first full apply is complete or goes wrong, and ends on SIGTERM or SIGINT, detaching and
// removing its gadgets. The gadget's name (the configfs folder) is velqor-KIND-MODEL.

#include "emulator/DeviceDescriptors.h"
#include "emulator/EmulatedLinkMouse.h"
#include "emulator/FakeHidBackend.h"
#include "emulator/FullApply.h"
#include "kernel/ConfigfsGadget.h"
#include "model/ProfileDefaults.h"
#include "model/ProfileRecord.h"

#include <array>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <fcntl.h>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <unistd.h>
#include <vector>

namespace velqor::kernel {
namespace {

using emulator::DeclaredLengths;

constexpr std::size_t kFullLength = 64;
// Time the host may take beyond the prescribed pauses: a share of them and a fixed margin.
constexpr double kSlowerShare = 0.25;
constexpr std::int64_t kSlowerMarginMs = 2000;
constexpr std::int64_t kEarlierMarginMs = 100;

constexpr std::uint16_t kOtherVendor = 0x1D58;

struct DeviceChoice {
    bool other = false;
    LinkKind link = LINK_WIRED;
    const ModelDescriptor* model = nullptr;
    DeclaredLengths lengths = DeclaredLengths::Full64;
    std::string udc;
    std::string name;
};

const char* KindName(LinkKind link) {
    switch (link) {
    case LINK_WIRED:
        return "cable";
    case LINK_RECEIVER:
        return "receiver";
    case LINK_4K:
        return "4k";
    default:
        return "4k-handshake";
    }
}

std::optional<DeviceChoice> ParseDevice(std::string text, std::size_t index) {
    DeviceChoice choice;
    choice.udc = "dummy_udc." + std::to_string(index);
    if (const auto at = text.find('@'); at != std::string::npos) {
        choice.udc = text.substr(at + 1);
        text.resize(at);
    }
    if (text.ends_with(":exact")) {
        choice.lengths = DeclaredLengths::PacketLengths;
        text.resize(text.size() - 6);
    }
    const auto colon = text.find(':');
    if (colon == std::string::npos) {
        return std::nullopt;
    }
    const std::string kind = text.substr(0, colon);
    choice.other = kind == "other";
    bool known = choice.other;
    for (LinkKind link : {LINK_WIRED, LINK_RECEIVER, LINK_4K, LINK_4K_HANDSHAKE}) {
        if (kind == KindName(link)) {
            choice.link = link;
            known = true;
        }
    }
    const int number = std::atoi(text.c_str() + colon + 1);
    choice.model = ModelByNumber(number);
    if (!known || choice.model == nullptr) {
        return std::nullopt;
    }
    choice.name = "velqor-" + kind + "-" + std::to_string(number);
    return choice;
}

std::int64_t NowMs() {
    using namespace std::chrono;
    return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

std::string HexOf(const std::vector<std::uint8_t>& bytes) {
    std::string text;
    char byte[4];
    for (std::uint8_t b : bytes) {
        std::snprintf(byte, sizeof byte, "%02X ", b);
        text += byte;
    }
    if (!text.empty()) {
        text.pop_back();
    }
    return text;
}

std::mutex outputMutex;
std::FILE* logFile = nullptr;

void Log(const std::string& line) {
    std::lock_guard lock(outputMutex);
    if (logFile != nullptr) {
        std::fprintf(logFile, "%s\n", line.c_str());
        std::fflush(logFile);
    }
}

// To the output and the log.
void Say(const std::string& line) {
    Log(line);
    std::lock_guard lock(outputMutex);
    std::printf("%s\n", line.c_str());
    std::fflush(stdout);
}

// Compares what the device receives with the first full apply of the default profile: every
// report padded as declared, in order, none twice, at the sender's pace.
class ApplyCheck {
public:
    explicit ApplyCheck(const DeviceChoice& choice)
        : name_(choice.name) {
        ProfileRecord record(*choice.model);
        ResetProfile(record, *choice.model);
        expected_ = emulator::FullApplyReports(*choice.model, record, choice.link);
        const bool features = choice.link == LINK_WIRED || choice.link == LINK_RECEIVER;
        for (auto& report : expected_) {
            if (features && choice.lengths == DeclaredLengths::Full64 &&
                report.bytes.size() < kFullLength) {
                report.bytes.resize(kFullLength, 0);
            }
        }
    }

    void Received(const std::vector<std::uint8_t>& bytes, std::int64_t atMs) {
        if (done_) {
            return;
        }
        const std::size_t i = times_.size();
        times_.push_back(atMs);
        if (bytes != expected_[i].bytes) {
            done_ = true;
            Say("FAIL " + name_ + " report " + std::to_string(i) + ": got " + HexOf(bytes) +
                ", expected " + HexOf(expected_[i].bytes));
            return;
        }
        if (i > 0) {
            prescribedMs_ += expected_[i - 1].pauseAfterMs;
            if (atMs - times_.front() < prescribedMs_ - kEarlierMarginMs) {
                done_ = true;
                Say("FAIL " + name_ + " report " + std::to_string(i) + " came " +
                    std::to_string(prescribedMs_ - (atMs - times_.front())) +
                    " ms before its pauses were over");
                return;
            }
        }
        if (times_.size() < expected_.size()) {
            return;
        }
        done_ = true;
        const std::int64_t tookMs = times_.back() - times_.front();
        const auto limit =
            static_cast<std::int64_t>(prescribedMs_ * (1 + kSlowerShare)) + kSlowerMarginMs;
        Say(std::string(tookMs <= limit ? "PASS " : "FAIL ") + name_ + " first full apply: " +
            std::to_string(expected_.size()) + " reports as declared in " + std::to_string(tookMs) +
            " ms, prescribed pauses " + std::to_string(prescribedMs_) + " ms");
    }

private:
    std::string name_;
    std::vector<emulator::ExpectedReport> expected_;
    std::vector<std::int64_t> times_;
    std::int64_t prescribedMs_ = 0;
    bool done_ = false;
};

// One emulated device behind one gadget: what the host sends goes to the emulator's device
// model, what the model sends goes to the host, each report padded to its declared length.
class GadgetDevice {
public:
    GadgetDevice(DeviceChoice choice, std::shared_ptr<emulator::FakeHidBackend> backend)
        : choice_(std::move(choice))
        , backend_(backend)
        , mouse_(backend, nullptr, *choice_.model, choice_.link, choice_.lengths,
                 choice_.name) // the port names the gadget
        , check_(choice_) {}

    bool Start() {
        std::vector<HidFunction> functions;
        GadgetIds ids{choice_.model->wiredVid, choice_.model->wiredPid, emulator::kCableRelease,
                      std::string(choice_.model->displayName)};
        if (choice_.other) {
            ids.vendorId = kOtherVendor;
            functions.push_back({emulator::PointerDescriptor(), 1, 2, 8});
        } else if (choice_.link == LINK_WIRED) {
            functions.push_back({emulator::PointerDescriptor(), 1, 2, 8});
            functions.push_back(
                {emulator::CablePacketDescriptor(*choice_.model, choice_.lengths), 0, 0, 64});
        } else {
            for (const ReceiverKind& kind : kReceiverKinds) {
                if (kind.link == choice_.link) {
                    ids = {kind.ids.vid, kind.ids.pid, emulator::ReceiverRelease(choice_.link),
                           std::string(KindName(choice_.link)) + " receiver"};
                }
            }
            functions.push_back(
                {emulator::ReceiverDescriptor(choice_.link, *choice_.model, choice_.lengths), 0, 0,
                 64});
        }
        packetFunction_ = functions.size() - 1;
        gadget_ = std::make_unique<ConfigfsGadget>(choice_.name, ids, functions);
        if (!gadget_->Ok() || !gadget_->Bind(choice_.udc)) {
            Say("FAIL " + choice_.name + " gadget: " + gadget_->Error());
            return false;
        }
        if (choice_.other) {
            Say("ready " + choice_.name + " " + gadget_->Directory());
            return true;
        }
        const std::string node = gadget_->FunctionDevice(packetFunction_);
        for (int i = 0; i < 100 && fd_ < 0; ++i) {
            fd_ = ::open(node.c_str(), O_RDWR | O_CLOEXEC);
            if (fd_ < 0) {
                std::this_thread::sleep_for(std::chrono::milliseconds(50));
            }
        }
        if (fd_ < 0) {
            Say("FAIL " + choice_.name + " cannot open " + node);
            return false;
        }
        mouse_.Plug();
        for (const hid::DeviceInfo& collection : mouse_.Collections()) {
            auto device = backend_->Open(collection.path);
            if (device) {
                threads_.emplace_back(
                    [this, collection, d = std::shared_ptr<hid::Device>(std::move(device))] {
                        ToHost(collection, *d);
                    });
            }
        }
        threads_.emplace_back([this] { FromHost(); });
        Say("ready " + choice_.name + " " + gadget_->Directory());
        return true;
    }

    // Detaches the gadget first, so that no report is left in flight.
    void Stop() {
        if (gadget_) {
            gadget_->Unbind();
        }
        mouse_.Unplug(); // ends the reads of ToHost
    }

    // Threads blocked on the gadget's node end with the process.
    void Detach() {
        for (auto& thread : threads_) {
            thread.detach();
        }
        gadget_.reset();
    }

private:
    void FromHost() {
        std::array<std::uint8_t, 4096> buffer{};
        for (;;) {
            const ssize_t n = ::read(fd_, buffer.data(), buffer.size());
            if (n <= 0) {
                std::this_thread::sleep_for(std::chrono::milliseconds(20)); // detached for now
                continue;
            }
            const std::int64_t at = NowMs();
            const std::vector<std::uint8_t> report(buffer.begin(), buffer.begin() + n);
            Log("took " + choice_.name + " " + std::to_string(at) + " " + HexOf(report));
            check_.Received(report, at);
            ToDevice(report);
        }
    }

    // The report goes to the collection that declares its id, as a feature or output report.
    void ToDevice(const std::vector<std::uint8_t>& report) {
        for (const hid::DeviceInfo& collection : mouse_.Collections()) {
            const bool feature = collection.reports.feature.contains(report[0]);
            const bool output = collection.reports.output.contains(report[0]);
            if (!feature && !output) {
                continue;
            }
            auto device = backend_->Open(collection.path);
            if (device) {
                feature ? device->SendFeatureReport(report) : device->Write(report);
            }
            return;
        }
    }

    void ToHost(const hid::DeviceInfo& collection, hid::Device& device) {
        std::array<std::uint8_t, 256> buffer{};
        for (;;) {
            const int n = device.Read(buffer, -1);
            if (n < 0) {
                return; // unplugged
            }
            if (n == 0) {
                continue;
            }
            std::vector<std::uint8_t> report(buffer.begin(), buffer.begin() + n);
            if (const auto it = collection.reports.input.find(report[0]);
                it != collection.reports.input.end()) {
                report.resize(it->second, 0);
            }
            std::lock_guard lock(writeMutex_);
            [[maybe_unused]] const ssize_t written = ::write(fd_, report.data(), report.size());
        }
    }

    DeviceChoice choice_;
    std::shared_ptr<emulator::FakeHidBackend> backend_;
    emulator::EmulatedLinkMouse mouse_;
    ApplyCheck check_;
    std::unique_ptr<ConfigfsGadget> gadget_;
    std::size_t packetFunction_ = 0;
    int fd_ = -1;
    std::mutex writeMutex_;
    std::vector<std::thread> threads_;
};

int Run(int argc, char** argv) {
    std::vector<DeviceChoice> choices;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--log" && i + 1 < argc) {
            logFile = std::fopen(argv[++i], "a");
            continue;
        }
        const auto choice = ParseDevice(arg, choices.size());
        if (!choice) {
            std::fprintf(stderr, "velqor-usb-gadget: not a device: %s\n", arg.c_str());
            return 2;
        }
        choices.push_back(*choice);
    }
    if (choices.empty()) {
        std::fprintf(stderr, "usage: velqor-usb-gadget [--log FILE] KIND:MODEL[:exact][@UDC]...\n");
        return 2;
    }
    // Signals are taken by sigwait below, in no other thread.
    sigset_t stop;
    sigemptyset(&stop);
    sigaddset(&stop, SIGTERM);
    sigaddset(&stop, SIGINT);
    pthread_sigmask(SIG_BLOCK, &stop, nullptr);

    auto backend = std::make_shared<emulator::FakeHidBackend>();
    std::vector<std::unique_ptr<GadgetDevice>> devices;
    bool started = true;
    for (const DeviceChoice& choice : choices) {
        devices.push_back(std::make_unique<GadgetDevice>(choice, backend));
        started = devices.back()->Start() && started;
    }
    int signal = 0;
    if (started) {
        sigwait(&stop, &signal);
    }
    for (auto& device : devices) {
        device->Stop();
    }
    for (auto& device : devices) {
        device->Detach();
    }
    std::fflush(nullptr);
    std::_Exit(started ? 0 : 1);
}

} // namespace
} // namespace velqor::kernel

int main(int argc, char** argv) {
    return velqor::kernel::Run(argc, argv);
}
