/*
 * Applies one decoded event to the page's state and reports what is left for the caller to do. New
 * values go straight into the record, links, battery and apply flags, while saves, display steps
 * and most link changes are collected in the EventOutcome. A Decoder serves a single event: Run
 * filters by tag, sends battery events to their own path and handles the rest by type. The carrier
 * matters throughout, since the same type is read differently by link. No lock is taken here.
 */
#include "link/events/EventEffects.h"

#include "link/events/OledFields.h"
#include "model/ProfileRecords.h"

namespace velqor {

namespace {

constexpr std::uint8_t kStatusFull = 2;
constexpr std::uint8_t kStatusCharging = 3;
constexpr std::uint16_t kHighestVibrationMode = 3;

// Points into the record itself, so writing through it changes the profile. Null when
// WithOledProfile does not run the callback.
std::int32_t* VibrationMode(ProfileRecord& record) {
    std::int32_t* mode = nullptr;
    WithOledProfile(record, [&](auto& p) { mode = &p.vibrationMode; });
    return mode;
}

// For an XyProfile, X goes in the low half and Y in the high half: 800 and 1600 give 0x06400320.
// Outside XY mode both halves hold the level's single DPI. Other profiles return the plain DPI.
// The level must be a valid index, which Run ensures.
std::intptr_t DpiOsdValue(const ProfileRecord& record, std::size_t level) {
    if (const auto* p = record.As<XyProfile>()) {
        const bool xy = p->dpiXyMode[level] == 1;
        const auto low = static_cast<std::uint32_t>(xy ? p->dpiX[level] : p->dpiLevels[level]);
        const auto high = static_cast<std::uint32_t>(xy ? p->dpiY[level] : p->dpiLevels[level]);
        return static_cast<std::intptr_t>((low & 0xFFFF) | ((high & 0xFFFF) << 16));
    }
    return record.Visit([&](const auto& p) { return std::intptr_t{p.dpiLevels[level]}; });
}

// Options of the rate group the stored index selects.
std::int32_t RateOptionCount(const ModelDescriptor& model) {
    // A nonzero singleGroup takes precedence over lowRate.
    return model.rateGroups.singleGroup != 0 ? model.rateGroups.singleGroup
                                             : model.rateGroups.lowRate;
}

// Model 1's 4K receiver reports its rate as a one-hot code.
std::optional<std::int32_t> OneHotRateIndex(std::uint16_t code) {
    // Codes 1 to 32 count down from index 5 to 0, and 64 stands apart as index 6. Zero or a code
    // with several bits, such as 3, gives no index.
    switch (code) {
    case 1:
        return 5;
    case 2:
        return 4;
    case 4:
        return 3;
    case 8:
        return 2;
    case 16:
        return 1;
    case 32:
        return 0;
    case 64:
        return 6;
    default:
        return std::nullopt;
    }
}

// Holds references to everything but the carrier and the outcome, so it must not outlive the call.
// The outcome gathers as the handlers run, which is why each event gets a new Decoder.
class Decoder {
public:
    Decoder(const ModelDescriptor& model, EventCarrier carrier, const DeviceEvent& event,
            ProfileRecord& record, LinkState& links, BatteryState& battery, ApplyFlags& apply)
        : model_(model)
        , carrier_(carrier)
        , event_(event)
        , record_(record)
        , links_(links)
        , battery_(battery)
        , apply_(apply) {}

    EventOutcome Run() {
        // An event with another tag returns an empty outcome and changes nothing.
        if (event_.tag != model_.tag) {
            return out_;
        }
        const bool handshake = carrier_ == EventCarrier::Handshake4k;
        const bool fourK = carrier_ == EventCarrier::Receiver4k || handshake;
        const std::uint16_t v = event_.value;
        // The battery type comes from the model, so it cannot be a case label; tested first, it
        // wins over an equal constant below.
        if (event_.type == model_.batteryEventType) {
            Battery();
            return out_;
        }
        switch (event_.type) {
        case EVT_DPI_LEVEL:
            // The value counts from 1: 3 selects index 2. The range check also guards the array
            // access in DpiOsdValue.
            if (v >= 1 && v <= kDpiLevelCount) {
                const auto level = static_cast<std::int32_t>(v - 1);
                record_.CurrentDpiLevel() = level;
                out_.dpiLevelSelected = level;
                out_.dpiOsd = DpiOsdValue(record_, static_cast<std::size_t>(level));
                out_.save = true;
            }
            break;
        case EVT_VIBRATION_MODE:
            // Ignored when the record has no vibration mode or the value is above 3.
            if (std::int32_t* mode = VibrationMode(record_); mode && v <= kHighestVibrationMode) {
                *mode = v;
                out_.vibrationModeSelected = v;
                out_.save = true;
            }
            break;
        case EVT_POLLING_RATE:
            PollingRate(fourK);
            break;
        case EVT_WRITE_ACK:
            // A nonzero low byte clears the flag, so that a sender waiting on it goes on
            // repeating.
            battery_.writeAck = (v & 0xFF) == 0;
            break;
        case EVT_STATUS_60:
            if (!handshake && v >= 1 && v <= 10) {
                battery_.batteryLevel = v;
            }
            break;
        case EVT_LIGHT_MODE:
            LightMode(fourK, handshake);
            break;
        case EVT_STATUS_80:
            // Requests a save without changing the record.
            if (!handshake && v >= 1 && v <= 5) {
                out_.save = true;
            }
            break;
        default:
            break;
        }
        return out_;
    }

private:
    void PollingRate(bool fourK) {
        if (fourK) {
            // Other 4K cases, and codes that are not one-hot, leave the index as it was; the save
            // is requested all the same.
            if (model_.number == 1 && carrier_ == EventCarrier::Receiver4k) {
                if (const auto index = OneHotRateIndex(event_.value)) {
                    record_.RateIndex() = *index;
                }
            }
            out_.save = true;
            return;
        }
        // The value counts from 1, so 0 becomes -1 and is refused. With four options, 1 to 4 give
        // indexes 0 to 3.
        const std::int32_t index = static_cast<std::int32_t>(event_.value) - 1;
        if (index >= 0 && index < RateOptionCount(model_)) {
            record_.RateIndex() = index;
            out_.save = true;
        }
    }

    // Value 0x35 shows the readings: the handshake receiver gives 53, the 4K receiver refuses it
    // as above 7, a model with hasXyDpi gives 53 over cable or 2.4 GHz, and the remaining cases
    // take the upper nibble, 3.
    void LightMode(bool fourK, bool handshake) {
        const std::uint16_t v = event_.value;
        std::int32_t mode = 0;
        if (handshake) {
            mode = v & 0xFF;
        } else if (fourK) {
            if (v > 7) {
                return;
            }
            mode = v;
        } else if (model_.hasXyDpi && carrier_ != EventCarrier::Ble) {
            mode = v & 0xFF;
        } else {
            mode = (v >> 4) & 15;
        }
        record_.LightMode() = mode;
        out_.lightSectionsChanged = true;
        out_.save = true;
    }

    void View(BatteryViewStep::Kind kind, std::int32_t percent = 0) {
        // Steps are appended, so a later level in the list follows an earlier one.
        out_.batteryView.push_back({kind, percent});
    }
    void ShowLevel(std::int32_t percent) { View(BatteryViewStep::ShowLevel, percent); }
    void Charging() { View(BatteryViewStep::ShowCharging); }
    void NotCharging() { View(BatteryViewStep::HideCharging); }

    void Battery() {
        // Status is in the low byte, percent in the high one: 0x5A03 is status 3 at 90 percent.
        // Models with an OLED page use only the low nibble as status, so 0x13 also means 3.
        const auto low = static_cast<std::uint8_t>(event_.value & 0xFF);
        const auto percent = static_cast<std::int32_t>(event_.value >> 8);
        const std::uint8_t status = model_.hasOledPage ? (low & 0x0F) : low;
        if (model_.hasOledPage) {
            if (model_.number == 2) {
                battery_.batteryStatusNibble = low >> 4;
                // Only nibbles 0 and 1 decide the vibration group; higher ones leave that part of
                // the outcome unset.
                if (battery_.batteryStatusNibble <= 1) {
                    out_.newerVibrationGroupShown = battery_.batteryStatusNibble == 1;
                }
            }
            // The flag lives in the caller's ApplyFlags and outlasts this Decoder, so only the
            // first battery event asks for the full write.
            if (!apply_.appliedOnce) {
                apply_.appliedOnce = true;
                apply_.fullWrite = true;
                out_.postApply = true;
            }
        }
        // Cleared on every battery event and set again only by LowCheck, so a full or charging
        // status ends the low state.
        battery_.lowBattery = false;

        switch (carrier_) {
        case EventCarrier::Cable:
        case EventCarrier::Receiver:
            WiredOrReceiverBattery(status, percent);
            break;
        case EventCarrier::Ble:
            if (status == kStatusFull) {
                NotCharging();
                ShowLevel(100);
            } else if (status == kStatusCharging) {
                Charging();
            } else {
                NotCharging();
                TakePercent(percent);
            }
            break;
        case EventCarrier::Receiver4k:
        case EventCarrier::Handshake4k:
            FourKBattery(status, percent);
            break;
        }
    }

    void WiredOrReceiverBattery(std::uint8_t status, std::int32_t percent) {
        // With the cable up the percent is ignored, and any status other than full shows as
        // charging.
        if (links_.WiredUp()) {
            links_.receiverLinkUp = 0;
            out_.receiverDroppedForCable = true;
            if (status == kStatusFull) {
                NotCharging();
                ShowLevel(100);
            } else {
                Charging();
            }
            return;
        }
        // A cable event never marks the 2.4 GHz link up.
        if (carrier_ == EventCarrier::Receiver && links_.receiverLinkUp == 0) {
            // Only requested through the outcome; links_ stays unchanged here, unlike the drop
            // above.
            out_.setReceiverLink = 1;
        }
        if (status == kStatusCharging) {
            Charging();
            return;
        }
        NotCharging();
        // Shown before the percent is checked: 90 gives the steps 100 and then 90, while a percent
        // above 100 leaves 100 on view and the stored level untouched.
        ShowLevel(100);
        TakePercent(percent);
    }

    void TakePercent(std::int32_t percent) {
        if (percent > 100) {
            return;
        }
        battery_.batteryLevel = percent;
        ShowLevel(percent);
        LowCheck();
    }

    void FourKBattery(std::uint8_t status, std::int32_t percent) {
        const bool handshake = carrier_ == EventCarrier::Handshake4k;
        // Binds the outcome field of the receiver that sent the event, so the branches below serve
        // both 4K links.
        auto& setter = handshake ? out_.set4kHandshakeLink : out_.set4kLink;
        const bool up = (handshake ? links_.link4kHandshakeUp : links_.link4kUp) != 0;
        // Asks for the link only when it is down, so repeated battery events do not raise it
        // again.
        const auto raise = [&] {
            if (!up) {
                setter = 1;
            }
        };
        // Full with the cable up is the one case that takes the 4K link down.
        if (status == kStatusFull && links_.WiredUp()) {
            setter = 0;
            ShowLevel(100);
            NotCharging();
        } else if (status == kStatusFull) {
            NotCharging();
            raise();
            ShowLevel(100);
        } else if (status == kStatusCharging) {
            Charging();
            raise();
        } else {
            NotCharging();
            raise();
            // A percent of 0 or above 100 keeps the former level, and LowCheck then judges that
            // one.
            if (percent >= 1 && percent <= 100) {
                battery_.batteryLevel = percent;
                ShowLevel(percent);
            }
            LowCheck();
        }
    }

    void LowCheck() {
        const bool low = battery_.batteryLevel <= kLowBatteryPercent;
        if (low) {
            battery_.lowBattery = true;
            battery_.blinkShown = false;
            out_.lowBattery = true;
        }
        if (!model_.hasOledPage) {
            return;
        }
        // lowBatteryOverride acts as a latch: vibration is switched off at the first low reading,
        // not at each one, and a reading above the limit rearms it.
        if (low && !battery_.lowBatteryOverride) {
            battery_.lowBatteryOverride = true;
            out_.lowBatteryVibrationOff = true;
            *VibrationMode(record_) = 0;
            out_.postOptionPair = true;
            out_.vibrationModeSelected = 0;
        } else if (!low && battery_.lowBatteryOverride) {
            battery_.lowBatteryOverride = false;
            out_.lowBatteryVibrationOff = false;
        }
    }

    const ModelDescriptor& model_;
    EventCarrier carrier_;
    const DeviceEvent& event_;
    ProfileRecord& record_;
    LinkState& links_;
    BatteryState& battery_;
    ApplyFlags& apply_;
    EventOutcome out_;
};

} // namespace

EventOutcome ApplyDeviceEvent(const ModelDescriptor& model, EventCarrier carrier,
                              const DeviceEvent& event, ProfileRecord& record, LinkState& links,
                              BatteryState& battery, ApplyFlags& apply) {
    return Decoder(model, carrier, event, record, links, battery, apply).Run();
}

} // namespace velqor
