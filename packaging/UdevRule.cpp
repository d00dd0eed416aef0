// Prints the udev rule that gives the seated user access to the hidraw nodes of every mouse and
// receiver in the model table.

#include "model/ModelTable.h"
#include "model/ReceiverTable.h"

#include <cstdint>
#include <cstdio>
#include <set>
#include <utility>

namespace {

constexpr unsigned kBusUsb = 0x0003;
constexpr unsigned kBusBluetooth = 0x0005;

void PrintRule(unsigned bus, std::uint16_t vid, std::uint16_t pid) {
    std::printf("SUBSYSTEM==\"hidraw\", KERNELS==\"%04X:%04X:%04X.*\", TAG+=\"uaccess\"\n", bus,
                unsigned{vid}, unsigned{pid});
}

} // namespace

int main() {
    std::printf("# Access for the seated user to the mice and receivers that VELQOR STUDIO "
                "configures.\n");
    std::set<std::pair<std::uint16_t, std::uint16_t>> usb; // receivers are shared by models
    for (const auto& model : velqor::kModelTable) {
        usb.insert({model.wiredVid, model.wiredPid});
    }
    for (const auto& receiver : velqor::kReceiverKinds) {
        usb.insert({receiver.ids.vid, receiver.ids.pid});
    }
    for (const auto& [vid, pid] : usb) {
        PrintRule(kBusUsb, vid, pid);
    }
    for (const auto& model : velqor::kModelTable) {
        PrintRule(kBusBluetooth, model.bleVidPid.vid, model.bleVidPid.pid);
    }
    return 0;
}
