// The hub against an emulated mouse: velqor-studio-emulated --emulate MODEL[:LINK]
// MODEL is a model number (1 to 11) or a display name such as KX-J; LINK is cable (the default),
// receiver, 4k, 4k-handshake or ble.

#include "app/shell/Application.h"
#include "emulator/EmulatedLinkMouse.h"
#include "emulator/FakeGattPlatform.h"
#include "emulator/FakeHidBackend.h"
#include "model/ModelTable.h"
#include "model/ReceiverTable.h"

#include <QString>
#include <cstdio>
#include <cstring>
#include <memory>
#include <optional>
#include <vector>

namespace {

using namespace velqor;

struct LinkName {
    const char* name;
    LinkKind link;
};

constexpr LinkName kLinkNames[] = {
    {"cable", LINK_WIRED}, {"receiver", LINK_RECEIVER},
    {"4k", LINK_4K},       {"4k-handshake", LINK_4K_HANDSHAKE},
    {"ble", LINK_BLE},
};

// Text that parses as an integer is looked up by number alone, without trying display names. Names
// match in any case, so kx-j finds KX-J. Returns null when no name fits.
const ModelDescriptor* ModelNamed(const QString& text) {
    bool isNumber = false;
    const int number = text.toInt(&isNumber);
    if (isNumber) {
        return ModelByNumber(number);
    }
    for (const ModelDescriptor& model : kModelTable) {
        // The length goes with the data, so the name needs no terminating zero.
        if (text.compare(QString::fromUtf8(model.displayName.data(),
                                           static_cast<qsizetype>(model.displayName.size())),
                         Qt::CaseInsensitive) == 0) {
            return &model;
        }
    }
    return nullptr;
}

std::optional<LinkKind> LinkNamed(const QString& text) {
    // Both "KX-J" and "KX-J:" arrive here with an empty link and mean the cable.
    if (text.isEmpty()) {
        return LINK_WIRED;
    }
    for (const LinkName& link : kLinkNames) {
        if (text.compare(QLatin1String(link.name), Qt::CaseInsensitive) == 0) {
            return link.link;
        }
    }
    return std::nullopt;
}

// Returns the exit status, so main can print the help and leave in one statement.
int Usage() {
    std::fprintf(stderr,
                 "usage: velqor-studio-emulated --emulate MODEL[:LINK]\n"
                 "MODEL: 1 to 11 or a display name (KX-A … KX-L)\n"
                 "LINK:  cable (the default), receiver (2.4 GHz receiver), 4k (4K receiver),\n"
                 "       4k-handshake (4K receiver with write handshake) or ble (Bluetooth LE)\n");
    return 64;
}

} // namespace

int main(int argc, char* argv[]) {
    const ModelDescriptor* model = nullptr;
    LinkKind link = LINK_WIRED;
    std::vector<char*> hubArguments{argv[0]};
    for (int i = 1; i < argc; ++i) {
        // The option and its value are kept from the hub; other arguments pass through in order.
        // The bound check keeps ++i inside argv. If the option is repeated, the last choice wins.
        if (std::strcmp(argv[i], "--emulate") == 0 && i + 1 < argc) {
            const QString choice = QString::fromLocal8Bit(argv[++i]);
            const QString modelName = choice.section(QLatin1Char(':'), 0, 0);
            // Takes everything after the first colon, so "10:4k:x" asks for the link "4k:x" and is
            // rejected.
            const QString linkName = choice.section(QLatin1Char(':'), 1);
            model = ModelNamed(modelName);
            if (model == nullptr) {
                std::fprintf(stderr, "no such model: %s\n", qPrintable(modelName));
                return Usage();
            }
            const std::optional<LinkKind> chosen = LinkNamed(linkName);
            if (!chosen) {
                std::fprintf(stderr, "no such link: %s\n", qPrintable(linkName));
                return Usage();
            }
            link = *chosen;
        } else {
            hubArguments.push_back(argv[i]);
        }
    }
    if (model == nullptr) {
        return Usage();
    }
    // Ends the list with a null as argv does. For "prog --emulate KX-J:4k -x" the list is prog,
    // -x, null, and the count passed below is 2.
    hubArguments.push_back(nullptr);

    // Ends after the hub, which has let go of the backends by then.
    std::unique_ptr<emulator::EmulatedLinkMouse> mouse;
    // Captures by reference, which holds because mouse, model and link live in main until
    // RunApplication returns. The GATT backend stays null except for Bluetooth LE.
    auto makeBackends = [&] {
        auto hid = std::make_shared<emulator::FakeHidBackend>();
        std::shared_ptr<emulator::FakeGattPlatform> gatt;
        if (link == LINK_BLE) {
            gatt = std::make_shared<emulator::FakeGattPlatform>();
        }
        mouse = std::make_unique<emulator::EmulatedLinkMouse>(hid, gatt, *model, link);
        // Plugged before the backends are handed over, so the hub gets them with that step already
        // done.
        mouse->Plug();
        return DeviceBackends{hid, gatt};
    };
    return RunApplication(static_cast<int>(hubArguments.size()) - 1, hubArguments.data(),
                          makeBackends);
}
