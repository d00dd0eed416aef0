/*
 * Checks the way of a device event from raw bytes to its effects. The first test covers the
 * decoders, one per carrier, which yield a DeviceEvent of tag, type and value or nothing. The
 * others hand such events to ApplyDeviceEvent, which changes the record, links, battery and apply
 * flags passed to it and returns an EventOutcome with what remains to be done, such as views to
 * show, a save or a post. Because that state is passed in by the caller, a test can seed it, send
 * several events in a row and see what carries over.
 */
#include "link/events/DeviceEvent.h"

#include "PacketTestSupport.h"
#include "link/events/EventEffects.h"
#include "model/ProfileRecords.h"

#include <gtest/gtest.h>

namespace velqor::test {
namespace {

using View = BatteryViewStep;

// The carriers pack the same three parts differently. A driver code holds type, tag and value from
// the top down: 0x10720003 is type 0x10, tag 0x72, value 3.
TEST(DeviceEventExtraction, EachCarrierTakesItsBytes) {
    EXPECT_EQ(EventFromDriverCode(0x10720003), (DeviceEvent{0x72, 0x10, 3}));
    // Not every code is an event: top halves of 0x0FFF and 0x9001 are refused, and so is the
    // driver's own arrival code.
    EXPECT_FALSE(EventFromDriverCode(0x0FFF0001));
    EXPECT_FALSE(EventFromDriverCode(0x90010001));
    EXPECT_FALSE(EventFromDriverCode(DRIVER_DEVICE_ARRIVED));
    // The value is cut to 16 bits before it is joined, so 0x12345 goes in as 0x2345 and cannot
    // spill into the tag above it.
    EXPECT_EQ(DriverEventCode(0x1072, 0x12345), 0x10722345u);

    // A receiver report is the id 3, tag, type, then the value with its low byte first: 02 50
    // gives 0x5002. Four bytes are too few, and another id is refused even when the rest matches.
    const std::uint8_t report[] = {3, 0x72, 0x41, 0x02, 0x50};
    EXPECT_EQ(EventFromReceiverReport(report), (DeviceEvent{0x72, 0x41, 0x5002}));
    EXPECT_FALSE(EventFromReceiverReport(std::span(report).first(4)));
    const std::uint8_t otherId[] = {4, 0x72, 0x41, 0x02, 0x50};
    EXPECT_FALSE(EventFromReceiverReport(otherId));

    // The handshake decoder takes byte 3 alone, but status and percent for the battery.
    const std::uint8_t dpi[] = {3, 0x72, 0x10, 0x02, 0x55};
    // The second argument is the battery type. Type 0x10 differs from it, so the 0x55 in byte 4 is
    // dropped; the next report is of type 0x41 and keeps both value bytes.
    EXPECT_EQ(EventFromHandshakeReport(dpi, 0x41), (DeviceEvent{0x72, 0x10, 0x02}));
    EXPECT_EQ(EventFromHandshakeReport(report, 0x41), (DeviceEvent{0x72, 0x41, 0x5002}));

    // A notification has no report id in front, so the tag is byte 0 and four bytes are enough.
    const std::uint8_t gatt[] = {0x72, 0x10, 0x03, 0x00};
    EXPECT_EQ(EventFromGattNotification(gatt), (DeviceEvent{0x72, 0x10, 3}));
    EXPECT_FALSE(EventFromGattNotification(std::span(gatt).first(3)));
}

// One battery or status event, the state before it and the state expected after it. Rows are
// filled by position, so a new member must be added to each row at the same place.
struct EventCase {
    const char* name;
    int model;
    EventCarrier carrier;
    std::uint8_t type; // 0xFF: the model's battery type
    // For battery events the high byte is the percentage and the low byte the status: 0x3202 is 50
    // % with status 2, and 0x1401 is 20 % with status 1.
    std::uint16_t value;
    LinkState links;
    // Seeds the stored level, so that a row can show whether the event replaced it.
    // ReceiverOverHundred reports 0x96, or 150 %, and the 50 from before stays.
    std::int32_t levelBefore;
    // Expected:
    std::vector<View> view;
    // The stored level, which may differ from the level shown: CableUpFull shows 100 and keeps 50.
    std::int32_t level;
    // 20 % counts as low, as ReceiverLow shows. FourKZeroKeepsOldLowLevel reports 0 %, keeps the
    // old 15 and is low because of it. StatusSixtyStoresLevel stores 7 yet does not raise the
    // flag.
    bool low;
    // Empty means that the outcome says nothing about the link, which is not the same as 0, a
    // request to take it down.
    std::optional<std::int32_t> setReceiver;
    // FourKFullWithCable expects 0 here and FourKZeroKeepsOldLowLevel, with no cable, expects 1.
    std::optional<std::int32_t> set4k;
};

// Filled by position, so the values must follow the order of LinkState's members.
constexpr LinkState kCableUp{kWiredUp, 0, 0, 0, 0, 1};
constexpr LinkState kNoLink{};
// A marker for the table: the test replaces it with the battery type of the row's model, which
// differs from model to model in the descriptor and not in the rows.
constexpr std::uint8_t kBattery = 0xFF;

class BatteryEvents : public testing::TestWithParam<EventCase> {};

// Runs one row through ApplyDeviceEvent and checks the views, the stored battery state and the
// link requests.
TEST_P(BatteryEvents, ViewLevelAndLinks) {
    const EventCase& c = GetParam();
    const ModelDescriptor& model = Model(c.model);
    ProfileRecord record = DefaultRecord(c.model);
    // A copy, because ApplyDeviceEvent takes the links as changeable state and the row is const.
    LinkState links = c.links;
    BatteryState battery;
    battery.batteryLevel = c.levelBefore;
    // The second flag is set from the start. FirstBatteryReportAndLowBatteryVibration starts from
    // default flags instead and finds both set after the first report.
    ApplyFlags apply{false, true};
    const std::uint8_t type = c.type == kBattery ? model.batteryEventType : c.type;
    const EventOutcome out = ApplyDeviceEvent(model, c.carrier, {model.tag, type, c.value}, record,
                                              links, battery, apply);
    // The steps are compared in order, not as a set: FourKFullWithCable shows the level before it
    // hides charging, while CableUpFull hides first.
    EXPECT_EQ(out.batteryView, c.view);
    EXPECT_EQ(battery.batteryLevel, c.level);
    EXPECT_EQ(battery.lowBattery, c.low);
    EXPECT_EQ(out.setReceiverLink, c.setReceiver);
    EXPECT_EQ(out.set4kLink, c.set4k);
    // Holds for each row: battery reports and the status 0x60 row change battery state, not the
    // saved profile.
    EXPECT_FALSE(out.save);
}

const View kHide{View::HideCharging};
const View kCharging{View::ShowCharging};
View Level(std::int32_t percent) {
    return {View::ShowLevel, percent};
}

// The rows vary carrier, cable and status. With the cable up, a status of 1 from the receiver
// still shows charging and sends no link request; with it down, the same status shows the
// percentage and raises the receiver link. For 150 % the receiver shows 100 while Ble just hides
// the charging view. ModelTwoLowNibble sends 0x6412, so its low byte is not a plain status of 1, 2
// or 3, and 0x64 is still stored as 100.
INSTANTIATE_TEST_SUITE_P(Cases, BatteryEvents,
                         testing::Values(EventCase{"CableUpFull",
                                                   9,
                                                   EventCarrier::Cable,
                                                   kBattery,
                                                   0x3202,
                                                   kCableUp,
                                                   50,
                                                   {kHide, Level(100)},
                                                   50,
                                                   false,
                                                   {},
                                                   {}},
                                         EventCase{"CableUpOnBattery",
                                                   9,
                                                   EventCarrier::Receiver,
                                                   kBattery,
                                                   0x3201,
                                                   kCableUp,
                                                   50,
                                                   {kCharging},
                                                   50,
                                                   false,
                                                   {},
                                                   {}},
                                         EventCase{"ReceiverLow",
                                                   9,
                                                   EventCarrier::Receiver,
                                                   kBattery,
                                                   0x1401,
                                                   kNoLink,
                                                   50,
                                                   {kHide, Level(100), Level(20)},
                                                   20,
                                                   true,
                                                   1,
                                                   {}},
                                         // A cable report never raises the 2.4 GHz link.
                                         EventCase{"CableWithCableDown",
                                                   9,
                                                   EventCarrier::Cable,
                                                   kBattery,
                                                   0x1401,
                                                   kNoLink,
                                                   50,
                                                   {kHide, Level(100), Level(20)},
                                                   20,
                                                   true,
                                                   {},
                                                   {}},
                                         EventCase{"ReceiverOverHundred",
                                                   9,
                                                   EventCarrier::Receiver,
                                                   kBattery,
                                                   0x9601,
                                                   kNoLink,
                                                   50,
                                                   {kHide, Level(100)},
                                                   50,
                                                   false,
                                                   1,
                                                   {}},
                                         EventCase{"ReceiverCharging",
                                                   9,
                                                   EventCarrier::Receiver,
                                                   kBattery,
                                                   0x5003,
                                                   kNoLink,
                                                   50,
                                                   {kCharging},
                                                   50,
                                                   false,
                                                   1,
                                                   {}},
                                         EventCase{"BleOverHundredShowsNothing",
                                                   9,
                                                   EventCarrier::Ble,
                                                   kBattery,
                                                   0x9601,
                                                   kNoLink,
                                                   50,
                                                   {kHide},
                                                   50,
                                                   false,
                                                   {},
                                                   {}},
                                         EventCase{"FourKZeroKeepsOldLowLevel",
                                                   9,
                                                   EventCarrier::Receiver4k,
                                                   kBattery,
                                                   0x0001,
                                                   kNoLink,
                                                   15,
                                                   {kHide},
                                                   15,
                                                   true,
                                                   {},
                                                   1},
                                         EventCase{"FourKFullWithCable",
                                                   9,
                                                   EventCarrier::Receiver4k,
                                                   kBattery,
                                                   0x5002,
                                                   kCableUp,
                                                   50,
                                                   {Level(100), kHide},
                                                   50,
                                                   false,
                                                   {},
                                                   0},
                                         EventCase{"ModelTwoLowNibble",
                                                   2,
                                                   EventCarrier::Receiver,
                                                   kBattery,
                                                   0x6412,
                                                   kNoLink,
                                                   50,
                                                   {kHide, Level(100), Level(100)},
                                                   100,
                                                   false,
                                                   1,
                                                   {}},
                                         EventCase{"StatusSixtyStoresLevel",
                                                   9,
                                                   EventCarrier::Cable,
                                                   EVT_STATUS_60,
                                                   7,
                                                   kCableUp,
                                                   50,
                                                   {},
                                                   7,
                                                   false,
                                                   {},
                                                   {}}),
                         [](const auto& info) { return std::string(info.param.name); });

// The saved events change the record and ask for a save; out-of-range values change nothing.
TEST(ProfileEvents, RecordFieldsAndRanges) {
    struct Case {
        int model;
        EventCarrier carrier;
        std::uint8_t type;
        std::uint16_t value;
        bool save;
        // The expected index after the event; -1 means that it must equal the one before. A row
        // can expect a save and still have -1 in both, when the event changes something these two
        // do not show.
        std::int32_t rate, light;
    };
    // Rates count from one on the cable, so value 4 is stored as index 3. The upper limit depends
    // on the model: model 9 refuses 5, model 1 takes 7 as index 6. The carrier matters too: 32
    // from the 4k receiver sets index 0 on model 1, but leaves this index alone on model 9. Light
    // mode 5 arrives as 0x50 on model 9 and as 0x05 on model 11.
    const Case cases[] = {
        {9, EventCarrier::Cable, EVT_POLLING_RATE, 4, true, 3, -1},
        {9, EventCarrier::Cable, EVT_POLLING_RATE, 5, false, -1, -1},
        {1, EventCarrier::Cable, EVT_POLLING_RATE, 7, true, 6, -1},
        {1, EventCarrier::Receiver4k, EVT_POLLING_RATE, 32, true, 0, -1},
        {9, EventCarrier::Receiver4k, EVT_POLLING_RATE, 32, true, -1, -1},
        {9, EventCarrier::Cable, EVT_LIGHT_MODE, 0x0050, true, -1, 5},
        {11, EventCarrier::Cable, EVT_LIGHT_MODE, 0x0005, true, -1, 5},
        {9, EventCarrier::Receiver4k, EVT_LIGHT_MODE, 8, false, -1, -1},
        {9, EventCarrier::Handshake4k, EVT_STATUS_80, 3, false, -1, -1},
        {9, EventCarrier::Cable, EVT_STATUS_80, 3, true, -1, -1},
        {9, EventCarrier::Cable, EVT_VIBRATION_MODE, 1, false, -1, -1},
        {2, EventCarrier::Cable, EVT_VIBRATION_MODE, 4, false, -1, -1},
    };
    for (const Case& c : cases) {
        // The type is cast to int because a std::uint8_t would be printed as a character.
        SCOPED_TRACE(testing::Message()
                     << "model " << c.model << " type " << int(c.type) << " value " << c.value);
        const ModelDescriptor& model = Model(c.model);
        ProfileRecord record = DefaultRecord(c.model);
        // Kept apart, since ApplyDeviceEvent may edit the record in place.
        const ProfileRecord before = record;
        LinkState links = kCableUp;
        BatteryState battery;
        ApplyFlags apply;
        const EventOutcome out = ApplyDeviceEvent(model, c.carrier, {model.tag, c.type, c.value},
                                                  record, links, battery, apply);
        EXPECT_EQ(out.save, c.save);
        // For -1 the expected value is read from a copy of the untouched record, so the row need
        // not know the model's default.
        EXPECT_EQ(record.RateIndex(), c.rate >= 0 ? c.rate : ProfileRecord(before).RateIndex());
        EXPECT_EQ(record.LightMode(), c.light >= 0 ? c.light : ProfileRecord(before).LightMode());
    }
}

// Model 11's popup carries X and Y of a level in X/Y mode.
TEST(ProfileEvents, DpiLevelPopupValue) {
    // The level in the event counts from one and the arrays from zero, so value 4 selects entry 3,
    // the one prepared here.
    ProfileRecord record = DefaultRecord(11);
    auto* p = record.As<XyProfile>();
    p->dpiXyMode[3] = 1;
    p->dpiX[3] = 20;
    p->dpiY[3] = 30;
    LinkState links = kCableUp;
    BatteryState battery;
    ApplyFlags apply;
    EventOutcome out =
        ApplyDeviceEvent(Model(11), EventCarrier::Cable, {Model(11).tag, EVT_DPI_LEVEL, 4}, record,
                         links, battery, apply);
    // Y goes in the upper 16 bits and X in the lower: 30 * 65536 + 20 = 1966100.
    EXPECT_EQ(out.dpiOsd, (30 << 16) | 20);
    EXPECT_EQ(p->currentDpiLevel, 3);
    // With X/Y mode off the popup ignores dpiX and dpiY, though they still hold 20 and 30, and
    // repeats the common level in both halves.
    p->dpiXyMode[3] = 0;
    out = ApplyDeviceEvent(Model(11), EventCarrier::Cable, {Model(11).tag, EVT_DPI_LEVEL, 4},
                           record, links, battery, apply);
    EXPECT_EQ(out.dpiOsd, (p->dpiLevels[3] << 16) | p->dpiLevels[3]);

    // Another model's tag is ignored.
    EXPECT_EQ(ApplyDeviceEvent(Model(11), EventCarrier::Cable, {Model(9).tag, EVT_DPI_LEVEL, 1},
                               record, links, battery, apply),
              EventOutcome{});
}

// Models 2 and 11: the first battery report posts the first full apply, once; a low battery
// switches vibration off once until a report above 20 %.
TEST(ProfileEvents, FirstBatteryReportAndLowBatteryVibration) {
    // Model 2 keeps its vibration mode in OledProfile. It is set to 2 below so that switching it
    // off leaves a visible change.
    const ModelDescriptor& model = Model(2);
    ProfileRecord record = DefaultRecord(2);
    record.As<OledProfile>()->vibrationMode = 2;
    LinkState links;
    BatteryState battery;
    ApplyFlags apply;
    // Captures by reference, so the record, battery and flags carry over from one report to the
    // next. The once-only behaviour depends on that.
    const auto report = [&](std::uint16_t value) {
        return ApplyDeviceEvent(model, EventCarrier::Receiver,
                                {model.tag, model.batteryEventType, value}, record, links, battery,
                                apply);
    };
    EventOutcome out = report(0x0F11); // 15 %, nibble 1
    EXPECT_TRUE(out.postApply);
    // This is what keeps the next report from posting the full apply again.
    EXPECT_EQ(apply, (ApplyFlags{true, true}));
    EXPECT_EQ(battery.batteryStatusNibble, 1);
    EXPECT_EQ(out.newerVibrationGroupShown, true);
    // The vibration mode belongs to the option pair section, so switching it off has to send that
    // packet.
    EXPECT_TRUE(out.postOptionPair);
    EXPECT_EQ(out.lowBatteryVibrationOff, true);
    EXPECT_EQ(record.As<OledProfile>()->vibrationMode, 0);

    // 10 % is still low, but neither the apply nor the option pair is posted a second time.
    out = report(0x0A01);
    EXPECT_FALSE(out.postApply);
    EXPECT_FALSE(out.postOptionPair);
    // 0x50 is 80 %, above the limit of 20, so the override ends. The stored mode stays 0: the
    // earlier 2 is not put back into the record.
    out = report(0x5001);
    EXPECT_EQ(out.lowBatteryVibrationOff, false);
    EXPECT_FALSE(battery.lowBatteryOverride);
    EXPECT_EQ(record.As<OledProfile>()->vibrationMode, 0);
}

} // namespace
} // namespace velqor::test
