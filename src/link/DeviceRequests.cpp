#include "link/DeviceRequests.h"

#include "link/DeviceRequest.h"
#include "link/DeviceSession.h"
#include "link/LinkHost.h"
#include "link/PacketSender.h"
#include "link/protocol/DevicePackets.h"
#include "link/protocol/MacroPages.h"
#include "link/protocol/OledImagePages.h"
#include "model/FunctionCodes.h"
#include "model/WindowMessages.h"

#include <optional>
#include <span>
#include <utility>
#include <vector>

namespace velqor {

namespace {

enum class Section : std::uint8_t {
    ApplyMark,
    Dpi,
    Lighting,
    PollingRate,
    OptionPair,
    KeyMap,
    VibrationStrength,
    Oled,
    Macros,
    ClosingMark,
};

using enum Section;
constexpr Section kPlainOrder[] = {ApplyMark,  Dpi,    Lighting, PollingRate,
                                   OptionPair, KeyMap, Macros};
constexpr Section kOledOrder[] = {ApplyMark, Lighting,          PollingRate, OptionPair,
                                  KeyMap,    VibrationStrength, Oled,        Dpi,
                                  Macros,    ClosingMark};
constexpr Section kXyOrder[] = {ApplyMark, PollingRate, OptionPair, KeyMap, VibrationStrength,
                                Oled,      Dpi,         Lighting,   Macros, ClosingMark};

std::span<const Section> ApplyOrder(const ModelDescriptor& model) {
    switch (model.profileLayout) {
    case LAYOUT_OLED:
        return kOledOrder;
    case LAYOUT_XY:
        return kXyOrder;
    default:
        return kPlainOrder;
    }
}

// What one request sends, built from a copy of the record.
struct Snapshot {
    ProfileRecord record;
    PacketContext context;
    bool wiredUp = false;
};

// With the model's lock held; none while there is no current record.
std::optional<Snapshot> TakeSnapshot(const SessionState& state) {
    const ProfileRecord* current = state.Current();
    if (current == nullptr) {
        return std::nullopt;
    }
    return Snapshot{*current,
                    {state.battery.batteryStatusNibble, state.links.bleLinkUp != 0},
                    state.links.WiredUp()};
}

std::uint8_t FunctionCodeOf(const ProfileRecord& record, std::size_t slot) {
    return record.Visit([&](const auto& p) { return p.keys[slot].functionCode; });
}

bool IsMacroButton(const ProfileRecord& record, std::size_t slot) {
    const std::uint8_t code = FunctionCodeOf(record, slot);
    return code == FN_MACRO || code == FN_LEFT_MACRO;
}

// One step of a whole apply.
struct ApplyItem {
    Section section;
    DevicePacket packet{}; // ApplyMark .. VibrationStrength, Macros, ClosingMark
    int steps = 1;         // progress steps it counts
};

} // namespace

RequestRunner::RequestRunner(const ModelDescriptor& model, DeviceSession& session,
                             PacketSender& sender, LinkHost& host,
                             std::function<void()> subscribeBle)
    : model_(model)
    , session_(session)
    , sender_(sender)
    , host_(host)
    , subscribeBle_(std::move(subscribeBle)) {}

void RequestRunner::OnDroppedRequest() {
    session_.Lock().Save();
}

void RequestRunner::OnDeviceRequest(std::uint32_t id) {
    if (id == REQ_APPLY) {
        Apply();
    } else if (id == REQ_BLE_SUBSCRIBE) {
        if (subscribeBle_) {
            subscribeBle_(); // sends nothing, saves nothing
        }
    } else {
        SendRequestPackets(id);
    }
}

void RequestRunner::Apply() {
    std::optional<Snapshot> snapshot;
    ChangeFlags flags;
    bool fullWrite = false;
    {
        const auto s = session_.Lock();
        snapshot = TakeSnapshot(*s);
        if (!snapshot) {
            return;
        }
        // Taken with the snapshot: whatever asks for a full write from now on asks anew.
        fullWrite = std::exchange(s->apply.fullWrite, false);
        flags =
            fullWrite ? ChangeFlags::All() : FindChangedSections(snapshot->record, s->lastWritten);
        s->changeFlags = flags;
        s->applyStep = 0;
    }
    const ProfileRecord& record = snapshot->record;
    const PacketContext& context = snapshot->context;
    const bool oledModel = model_.hasOledPage;

    std::vector<ApplyItem> items;
    for (const Section section : ApplyOrder(model_)) {
        switch (section) {
        case ApplyMark:
            if (flags.anyChanged) {
                items.push_back({section, BuildApplyMarkPacket()});
            }
            break;
        case Dpi:
            if (flags.dpiChanged) {
                items.push_back({section, BuildDpiPacket(model_, record, context)});
            }
            break;
        case Lighting:
            if (flags.lightingChanged) {
                items.push_back({section, BuildLightingPacket(model_, record, context)});
            }
            break;
        case PollingRate:
            if (flags.pollingRateChanged) {
                items.push_back({section, BuildPollingRatePacket(model_, record)});
            }
            break;
        case OptionPair:
            if (flags.optionPairChanged) {
                items.push_back({section, BuildOptionPairPacket(model_, record)});
            }
            break;
        case KeyMap:
            if (flags.keyMapChanged) {
                items.push_back({section, BuildKeyMapPacket(model_, record)});
            }
            break;
        case VibrationStrength:
            if (flags.vibrationStrengthChanged) {
                if (const auto packet = BuildVibrationStrengthPacket(record)) {
                    items.push_back({section, *packet});
                }
            }
            break;
        case Oled:
            if (flags.oledChanged && snapshot->wiredUp) {
                items.push_back({section, {}, static_cast<int>(kOledImagePageCount)});
            }
            break;
        case Macros:
            for (std::size_t slot = 0; slot < kButtonCount; ++slot) {
                if (!flags.macroChanged[slot] || !IsMacroButton(record, slot)) {
                    continue;
                }
                for (const DevicePacket& page : BuildMacroPages(model_, record, slot)) {
                    items.push_back({section, page, oledModel ? 2 : 1});
                }
            }
            break;
        case ClosingMark:
            if (flags.anyChanged) {
                items.push_back({section, BuildApplyMarkPacket()});
            }
            break;
        }
    }

    int count = 0;
    for (const ApplyItem& item : items) {
        count += item.steps;
    }
    if (count == 0) {
        return;
    }
    host_.Post(WM_APPLY_BEGIN, static_cast<win::WPARAM>(count), 0);

    const auto advance = [&](int steps, bool report) {
        std::int32_t step = 0;
        {
            const auto s = session_.Lock();
            s->applyStep += steps;
            step = s->applyStep;
        }
        if (report) {
            host_.Post(WM_APPLY_PROGRESS, static_cast<win::WPARAM>(step), 0);
        }
    };

    bool delivered = true;
    bool oledSent = false;
    for (const ApplyItem& item : items) {
        if (Stopping()) {
            delivered = false;
            break;
        }
        if (item.section == Oled) {
            // The picture goes only while the cable is still up.
            if (session_.Links().WiredUp()) {
                oledSent = sender_.SendOledImage(record, [&] {
                    advance(1, true);
                    return !Stopping();
                });
            }
            delivered = delivered && oledSent;
            continue;
        }
        delivered = Delivered(sender_.SendPacket(item.packet)) && delivered;
        advance(item.steps, item.section != ClosingMark);
    }
    if (oledModel) {
        advance(0, true);
    }

    const auto s = session_.Lock();
    if (delivered) {
        s->apply.appliedOnce = true;
        s.RetakeLastWritten(record);
    } else if (fullWrite) {
        s->apply.fullWrite = true;
    }
    if (oledSent) {
        CopyOledPixels(s->lastWritten, record);
    }
    s.Save();
}

void RequestRunner::SendRequestPackets(std::uint32_t id) {
    const std::optional<Snapshot> snapshot = TakeSnapshot(*session_.Lock());
    if (!snapshot) {
        return;
    }
    const ProfileRecord& record = snapshot->record;
    const PacketContext& context = snapshot->context;
    const bool xy = model_.hasXyDpi;

    std::vector<DevicePacket> packets;
    switch (id) {
    case REQ_DPI:
        packets.push_back(BuildDpiPacket(model_, record, context));
        if (xy) {
            packets.push_back(BuildLightingPacket(model_, record, context));
        }
        break;
    case REQ_LIGHTING:
        if (xy) {
            packets.push_back(BuildPollingRatePacket(model_, record));
        }
        packets.push_back(BuildLightingPacket(model_, record, context));
        break;
    case REQ_POLLING_RATE:
        packets.push_back(BuildPollingRatePacket(model_, record));
        break;
    case REQ_OPTION_PAIR:
        packets.push_back(BuildOptionPairPacket(model_, record));
        break;
    case REQ_KEY_MAP:
        packets.push_back(BuildKeyMapPacket(model_, record));
        break;
    case REQ_VIBRATION_STRENGTH:
        if (const auto packet = BuildVibrationStrengthPacket(record)) {
            packets.push_back(*packet);
        }
        break;
    case REQ_COUNTDOWN_END:
        if (model_.hasOledPage) {
            packets.push_back(BuildApplyMarkPacket());
            packets.push_back(BuildCountdownEndPacket());
        }
        break;
    default:
        break;
    }

    bool delivered = true;
    for (const DevicePacket& packet : packets) {
        if (Stopping()) {
            delivered = false;
            break;
        }
        delivered = Delivered(sender_.SendPacket(packet)) && delivered;
    }

    const auto s = session_.Lock();
    s.Save();
    if (delivered) {
        s.RetakeLastWritten(record);
    }
}

} // namespace velqor
