#pragma once

// A USB device of our own making through the kernel's configfs gadget interface: one HID
// function per interface, each with its report descriptor, on a dummy_hcd controller, so that
// the host side of the same kernel sees a real USB HID device. Needs root and the modules
// libcomposite, usb_f_hid and dummy_hcd.

#include <cstdint>
#include <string>
#include <vector>

namespace velqor::kernel {

struct HidFunction {
    std::vector<std::uint8_t> reportDescriptor;
    std::uint8_t subclass = 0;
    std::uint8_t protocol = 0;
    std::uint16_t reportLength = 64; // the longest input report
};

struct GadgetIds {
    std::uint16_t vendorId = 0;
    std::uint16_t productId = 0;
    std::uint16_t release = 0;
    std::string product;
};

class ConfigfsGadget {
public:
    // Creates the gadget; Ok() tells whether every step succeeded (Error() says which failed).
    ConfigfsGadget(std::string name, const GadgetIds& ids,
                   const std::vector<HidFunction>& functions);
    // Unbinds and removes it.
    ~ConfigfsGadget();
    ConfigfsGadget(const ConfigfsGadget&) = delete;
    ConfigfsGadget& operator=(const ConfigfsGadget&) = delete;

    bool Ok() const { return error_.empty(); }
    const std::string& Error() const { return error_; }
    const std::string& Directory() const { return directory_; }

    // Attaches the device to the controller (the host sees it plugged in), or detaches it.
    bool Bind(const std::string& udc);
    bool Unbind();
    // The character device of function i ("/dev/hidg0"), once the gadget is bound.
    std::string FunctionDevice(std::size_t i) const;

private:
    bool Write(const std::string& file, const std::string& value);
    bool MakeDirectory(const std::string& path);

    std::string directory_;
    std::size_t functionCount_ = 0;
    std::vector<std::string> made_; // in creation order, removed in reverse
    std::string error_;
};

} // namespace velqor::kernel
