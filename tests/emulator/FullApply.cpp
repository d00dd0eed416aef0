/*
 * Works out the reports that writing a whole profile should produce on a given link, with a pause
 * for each, and sends nothing itself. FullApplyReports walks the model's section order, builds
 * each section's packet with the link protocol's builders and passes it to a Framer. The Framer
 * wraps the bytes for the link, picks the pause and collects the reports in order until Take hands
 * them over.
 */
#include "emulator/FullApply.h"

#include "link/PacketSender.h"
#include "link/protocol/LinkFrames.h"
#include "link/protocol/MacroPages.h"
#include "link/protocol/OledImagePages.h"
#include "model/FunctionCodes.h"

namespace velqor::emulator {
namespace {

// Pauses in milliseconds for links whose timing is fixed here; the receiver's pauses and the 4K
// macro pauses come from the model's SenderTimings.
constexpr int kCablePause = 300;
constexpr int kOledPause = 100;
constexpr int k4kPause = 500;
constexpr int kHandshakePause = 100; // 50 ms before and after the first reply

// Brings the differently typed packets, frames and page reports to the one vector type that
// ExpectedReport stores.
template <typename Bytes>
std::vector<std::uint8_t> Copy(const Bytes& bytes) {
    return {bytes.begin(), bytes.end()};
}

// Serves one link and one model for a single apply.
class Framer {
public:
    Framer(const ModelDescriptor& model, LinkKind link)
        : link_(link)
        , timings_(SenderTimingsOf(model)) {}

    // The cable and the receiver carry the packet's bytes unchanged and differ in the pause; the
    // 4K link and any remaining kind carry it in a 4K frame.
    void Packet(const DevicePacket& packet) {
        switch (link_) {
        case LINK_WIRED:
            Add(Copy(packet.data()), kCablePause);
            break;
        case LINK_RECEIVER:
            Add(Copy(packet.data()), timings_.receiverPause);
            break;
        case LINK_4K:
            Add(Copy(FrameFor4k(packet)), k4kPause);
            break;
        default:
            Add(Copy(FrameFor4k(packet)), kHandshakePause);
            break;
        }
    }

    // One page becomes several reports, and how it is split depends on the link: two chunks on the
    // cable, three through the receiver, and two frames otherwise.
    void MacroPage(const DevicePacket& page) {
        switch (link_) {
        case LINK_WIRED:
            for (int chunk = 0; chunk < 2; ++chunk) {
                Add(Copy(MacroPageReport(page, chunk)), kCablePause);
            }
            break;
        case LINK_RECEIVER:
            for (int chunk = 0; chunk < 3; ++chunk) {
                Add(Copy(MacroPageReport(page, chunk)), timings_.receiverMacroPause);
            }
            break;
        case LINK_4K:
            // The whole page is repeated, not each frame: two passes give frames 0, 1, 0, 1. The
            // second frame's pause also includes the gap between passes.
            for (int pass = 0; pass < timings_.macroPasses4k; ++pass) {
                Add(Copy(MacroFrameFor4k(page, 0)), timings_.macroFramePause4k);
                Add(Copy(MacroFrameFor4k(page, 1)),
                    timings_.macroFramePause4k + timings_.macroPassPause4k);
            }
            break;
        default:
            Add(Copy(MacroFrameFor4k(page, 0)), kHandshakePause);
            // The second frame closes the page and waits longer: 100 + 150 = 250 ms.
            Add(Copy(MacroFrameFor4k(page, 1)), kHandshakePause + 150);
            break;
        }
    }

    // The picture goes over the cable only.
    void Oled(const ProfileRecord& record) {
        if (link_ != LINK_WIRED) {
            return;
        }
        // A record without a picture yields no pages and adds no reports.
        if (const auto pages = BuildOledImagePages(record)) {
            for (const auto& page : *pages) {
                for (const auto& report : page) {
                    Add(Copy(report), kOledPause);
                }
            }
        }
    }

    // Moves the list out, so call it once, after the last section.
    std::vector<ExpectedReport> Take() { return std::move(reports_); }

private:
    void Add(std::vector<std::uint8_t> bytes, int pauseMs) {
        reports_.push_back({std::move(bytes), pauseMs});
    }

    const LinkKind link_;
    const SenderTimings timings_;
    std::vector<ExpectedReport> reports_;
};

enum Section { Mark, Dpi, Lighting, Rate, Option, KeyMap, Vibration, Picture, Macros };

// The order each model writes its sections in.
std::vector<Section> SectionOrder(const ModelDescriptor& model) {
    // Models 2 and 11 have vibration and picture sections and end with a second mark; the others
    // send the mark just at the start. The order matters because the reports are listed in exactly
    // this sequence.
    switch (model.number) {
    case 2:
        return {Mark, Lighting, Rate, Option, KeyMap, Vibration, Picture, Dpi, Macros, Mark};
    case 11:
        return {Mark, Rate, Option, KeyMap, Vibration, Picture, Dpi, Lighting, Macros, Mark};
    default:
        return {Mark, Dpi, Lighting, Rate, Option, KeyMap, Macros};
    }
}

} // namespace

std::vector<ExpectedReport> FullApplyReports(const ModelDescriptor& model,
                                             const ProfileRecord& record, LinkKind link,
                                             const PacketContext& context) {
    Framer out(model, link);
    for (const Section section : SectionOrder(model)) {
        switch (section) {
        case Mark:
            out.Packet(BuildApplyMarkPacket());
            break;
        case Dpi:
            out.Packet(BuildDpiPacket(model, record, context));
            break;
        case Lighting:
            out.Packet(BuildLightingPacket(model, record, context));
            break;
        case Rate:
            out.Packet(BuildPollingRatePacket(model, record));
            break;
        case Option:
            out.Packet(BuildOptionPairPacket(model, record));
            break;
        case KeyMap:
            out.Packet(BuildKeyMapPacket(model, record));
            break;
        case Vibration:
            // Reached for models 2 and 11 alone. The record must be one the builder returns a
            // packet for, as the result is dereferenced directly.
            out.Packet(*BuildVibrationStrengthPacket(record));
            break;
        case Picture:
            out.Oled(record);
            break;
        case Macros:
            // Macro pages follow only when the first key's function is a macro; the other keys are
            // not looked at. Visit reads the key whichever profile type the record holds.
            if (record.Visit([](const auto& p) { return p.keys[0].functionCode; }) == FN_MACRO) {
                for (const DevicePacket& page : BuildMacroPages(model, record, 0)) {
                    out.MacroPage(page);
                }
            }
            break;
        }
    }
    return out.Take();
}

} // namespace velqor::emulator
