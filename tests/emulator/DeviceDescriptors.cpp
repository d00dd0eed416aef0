/*
 * Builds HID report descriptors byte by byte for the emulated pointer, the cable packet interface
 * and the receivers. The descriptor functions chain calls on a DescriptorWriter and hand its bytes
 * out with Take. Packet report lengths are measured on packets built from the model's default
 * profile, so a changed packet builder changes the descriptor too. The order of calls is the order
 * of bytes; usage page and logical range stay in force until restated, while usages last only
 * until the next main item.
 */
#include "emulator/DeviceDescriptors.h"

#include "link/protocol/DevicePackets.h"
#include "link/protocol/LinkFrames.h"
#include "link/protocol/OledImagePages.h"
#include "model/ProfileDefaults.h"
#include "model/ProfileRecord.h"

#include <map>

namespace velqor::emulator {
namespace {

constexpr std::size_t kFullLength = 64; // report id included

// Writes short items; the sizes of the data follow the value.
class DescriptorWriter {
public:
    // The low two bits of the prefix hold the size code, where code 3 means four bytes. Data goes
    // out low byte first: Item(0x28, 0x3FF) gives 2A FF 03.
    DescriptorWriter& Item(std::uint8_t prefix, std::uint32_t value) {
        const int size = value <= 0xFF ? 1 : value <= 0xFFFF ? 2 : 4;
        bytes_.push_back(static_cast<std::uint8_t>(prefix | (size == 4 ? 3 : size)));
        for (int i = 0; i < size; ++i) {
            bytes_.push_back(static_cast<std::uint8_t>(value >> (8 * i)));
        }
        return *this;
    }
    DescriptorWriter& UsagePage(std::uint16_t page) { return Item(0x04, page); }
    DescriptorWriter& Usage(std::uint16_t usage) { return Item(0x08, usage); }
    DescriptorWriter& Application() { return Item(0xA0, 0x01); }
    DescriptorWriter& End() {
        bytes_.push_back(0xC0);
        return *this;
    }
    DescriptorWriter& ReportId(std::uint8_t id) { return Item(0x84, id); }
    // count fields of size bits, as Input, Output or Feature (0x80, 0x90, 0xB0) data.
    DescriptorWriter& Fields(std::uint8_t main, std::uint32_t size, std::uint32_t count,
                             std::uint32_t flags = 0x02) {
        // Size and count must precede the main item that uses them. Flags 0x02 declare variable
        // data, 0x01 constant padding, 0x00 an array, 0x06 relative motion.
        Item(0x74, size);
        Item(0x94, count);
        return Item(main, flags);
    }
    // Always two bytes of data, so that a maximum such as 255 does not read as negative.
    DescriptorWriter& Item16(std::uint8_t prefix, std::uint16_t value) {
        // With prefix 0x24 and 0xFF this writes 26 FF 00; Item would write 25 FF, which reads as
        // -1.
        bytes_.push_back(static_cast<std::uint8_t>(prefix | 2));
        bytes_.push_back(static_cast<std::uint8_t>(value));
        bytes_.push_back(static_cast<std::uint8_t>(value >> 8));
        return *this;
    }
    // A vendor-defined byte array: the report id, then lengthWithId - 1 bytes.
    DescriptorWriter& Bytes(std::uint8_t main, std::uint8_t id, std::size_t lengthWithId) {
        ReportId(id).Usage(0x01).Item(0x14, 0x00).Item16(0x24, 0xFF);
        // lengthWithId must be at least 1, or the subtraction wraps. A length of 5 declares four
        // data bytes.
        return Fields(main, 8, static_cast<std::uint32_t>(lengthWithId - 1));
    }
    std::vector<std::uint8_t> Take() { return std::move(bytes_); }

private:
    std::vector<std::uint8_t> bytes_;
};

// The length of every packet the model sends by report id, from its default profile.
std::map<std::uint8_t, std::size_t> PacketLengths(const ModelDescriptor& model, bool withOled) {
    ProfileRecord record(model);
    ResetProfile(record, model);
    std::map<std::uint8_t, std::size_t> lengths;
    // Keyed by the packet's first byte, the report id: packets that share an id leave one entry,
    // with the length added last.
    const auto add = [&](const DevicePacket& packet) { lengths[packet[0]] = packet.length; };
    add(BuildDpiPacket(model, record));
    add(BuildLightingPacket(model, record));
    add(BuildPollingRatePacket(model, record));
    add(BuildOptionPairPacket(model, record));
    add(BuildKeyMapPacket(model, record));
    if (const auto vibration = BuildVibrationStrengthPacket(record)) {
        add(*vibration);
    }
    add(BuildCountdownEndPacket());
    add(BuildApplyMarkPacket());
    lengths[CMD_MACRO_PAGE] = kMacroReportSize;
    if (withOled) {
        lengths[CMD_OLED_IMAGE] = kOledReportSize;
    }
    return lengths;
}

void PacketFeatures(DescriptorWriter& out, const ModelDescriptor& model, DeclaredLengths lengths,
                    bool withOled) {
    for (const auto& [id, length] : PacketLengths(model, withOled)) {
        // A 20-byte packet is declared with 63 data bytes at Full64, otherwise with 19.
        out.Bytes(0xB0, id, lengths == DeclaredLengths::Full64 ? kFullLength : length);
    }
}

void EventCollection(DescriptorWriter& out, std::uint16_t page, std::uint16_t usage) {
    out.UsagePage(page).Usage(usage).Application();
    out.Bytes(0x80, kEventReportId, 5); // tag, type, value low, value high
    out.End();
}

void KeyboardAndConsumer(DescriptorWriter& out) {
    out.UsagePage(0x01).Usage(0x06).Application().ReportId(kKeyboardReportId);
    out.UsagePage(0x07).Item(0x18, 0xE0).Item(0x28, 0xE7).Item(0x14, 0).Item(0x24, 1);
    out.Fields(0x80, 1, 8);       // modifiers
    out.Fields(0x80, 8, 1, 0x01); // reserved
    // The modifiers used up the earlier usage range, so a new one is needed; the logical minimum
    // of 0 still holds.
    out.Item(0x18, 0).Item(0x28, 0xFF).Item16(0x24, 0xFF);
    out.Fields(0x80, 8, 6, 0x00); // keys
    out.End();
    out.UsagePage(0x0C).Usage(0x01).Application().ReportId(kConsumerReportId);
    out.Item(0x18, 0).Item(0x28, 0x3FF).Item(0x14, 0).Item(0x24, 0x3FF);
    out.Fields(0x80, 16, 1, 0x00);
    out.End();
}

} // namespace

std::vector<std::uint8_t> PointerDescriptor() {
    DescriptorWriter out;
    out.UsagePage(0x01).Usage(0x02).Application().Usage(0x01).Item(0xA0, 0x00);
    out.UsagePage(0x09).Item(0x18, 1).Item(0x28, 5).Item(0x14, 0).Item(0x24, 1);
    // Five button bits and three padding bits fill one byte, so the motion values start on a byte
    // boundary.
    out.Fields(0x80, 1, 5).Fields(0x80, 3, 1, 0x01);
    out.UsagePage(0x01).Usage(0x30).Usage(0x31).Usage(0x38);
    // 0x81 is -127 as a signed byte, so X, Y and wheel run from -127 to 127.
    out.Item(0x14, 0x81).Item(0x24, 0x7F).Fields(0x80, 8, 3, 0x06);
    out.End().End();
    return out.Take();
}

std::vector<std::uint8_t> CablePacketDescriptor(const ModelDescriptor& model,
                                                DeclaredLengths lengths) {
    DescriptorWriter out;
    out.Item(0x04, 0xFF00).Usage(0x01).Application();
    // Packets come before events because EmulatedCableMouse takes the first collection as control
    // and the second as events.
    PacketFeatures(out, model, lengths, true);
    out.End();
    EventCollection(out, 0x000A, 0x0000);
    return out.Take();
}

std::vector<std::uint8_t> ReceiverDescriptor(LinkKind kind, const ModelDescriptor& mouse,
                                             DeclaredLengths lengths) {
    DescriptorWriter out;
    KeyboardAndConsumer(out);
    // A kind without a table row gets just the keyboard and consumer collections.
    for (const ReceiverKind& receiver : kReceiverKinds) {
        if (receiver.link != kind) {
            continue;
        }
        EventCollection(out, receiver.input.usagePage, receiver.input.usage);
        out.UsagePage(receiver.control.usagePage).Usage(receiver.control.usage).Application();
        if (kind == LINK_RECEIVER) {
            PacketFeatures(out, mouse, lengths, false);
        } else {
            // Output frame and input reply can share an id because HID keeps report types apart.
            // The lengths choice has no effect on them.
            out.Bytes(0x90, kFrameReportId, kFrame4kSize);
            if (kind == LINK_4K_HANDSHAKE) {
                out.Bytes(0x80, kFrameReportId, kHandshakeReplySize);
            }
        }
        out.End();
    }
    return out.Take();
}

std::uint16_t ReceiverRelease(LinkKind kind) {
    return kind == LINK_4K             ? k4kRelease
           : kind == LINK_4K_HANDSHAKE ? kHandshakeRelease
                                       : kReceiverRelease;
}

} // namespace velqor::emulator
