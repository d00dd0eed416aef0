/*
 * Builds a USB HID gadget as a configfs tree: directories create kernel objects, small writes set
 * their attributes, and a symlink puts each function into the configuration. The constructor fills
 * the tree, Bind then attaches it to a controller, and the destructor detaches it and removes what
 * was made. The first failing step leaves its text in error_, which nothing clears, so Ok() stays
 * false from then on.
 */
#include "kernel/ConfigfsGadget.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <fstream>
#include <sys/stat.h>
#include <unistd.h>

namespace velqor::kernel {
namespace {

constexpr const char* kGadgetRoot = "/sys/kernel/config/usb_gadget/";

std::string Hex(std::uint16_t value) {
    char text[8];
    std::snprintf(text, sizeof text, "0x%04x", value);
    return text;
}

} // namespace

ConfigfsGadget::ConfigfsGadget(std::string name, const GadgetIds& ids,
                               const std::vector<HidFunction>& functions)
    : directory_(kGadgetRoot + name)
    , functionCount_(functions.size()) {
    // The chain stops at the first failure, and what was already made stays in made_ for the
    // destructor. Each mkdir precedes the writes below it because configfs supplies the attribute
    // files with the directory.
    if (!MakeDirectory(directory_) || !Write("idVendor", Hex(ids.vendorId)) ||
        !Write("idProduct", Hex(ids.productId)) || !Write("bcdDevice", Hex(ids.release)) ||
        !Write("bcdUSB", "0x0200") || !MakeDirectory(directory_ + "/strings/0x409") ||
        !Write("strings/0x409/manufacturer", "VELQOR test devices") ||
        !Write("strings/0x409/product", ids.product) ||
        !Write("strings/0x409/serialnumber", name) || !MakeDirectory(directory_ + "/configs/c.1") ||
        !MakeDirectory(directory_ + "/configs/c.1/strings/0x409") ||
        !Write("configs/c.1/strings/0x409/configuration", "HID") ||
        !Write("configs/c.1/MaxPower", "100")) {
        return;
    }
    for (std::size_t i = 0; i < functions.size(); ++i) {
        const HidFunction& f = functions[i];
        const std::string function = "functions/hid.usb" + std::to_string(i);
        // Binary bytes, not text: Write goes by size(), so zero bytes in the descriptor survive.
        const std::string descriptor(f.reportDescriptor.begin(), f.reportDescriptor.end());
        if (!MakeDirectory(directory_ + "/" + function) ||
            !Write(function + "/subclass", std::to_string(f.subclass)) ||
            !Write(function + "/protocol", std::to_string(f.protocol)) ||
            !Write(function + "/report_length", std::to_string(f.reportLength)) ||
            // Output and feature reports then come as control requests, both to the reader.
            !Write(function + "/no_out_endpoint", "1") ||
            !Write(function + "/report_desc", descriptor)) {
            return;
        }
        // Interfaces are numbered in the order the functions join the configuration.
        const std::string link = directory_ + "/configs/c.1/hid.usb" + std::to_string(i);
        // Linked only after its attributes are written, since the HID function refuses changes to
        // them once it is in a configuration.
        if (::symlink((directory_ + "/" + function).c_str(), link.c_str()) != 0) {
            error_ = "link " + link + ": " + std::strerror(errno);
            return;
        }
        made_.push_back(link);
    }
}

ConfigfsGadget::~ConfigfsGadget() {
    Unbind();
    for (auto it = made_.rbegin(); it != made_.rend(); ++it) {
        struct stat info {};
        // lstat looks at the link itself; stat would follow it to the function's directory and
        // choose rmdir, which fails on a link.
        if (::lstat(it->c_str(), &info) == 0 && S_ISLNK(info.st_mode)) {
            ::unlink(it->c_str());
        } else {
            ::rmdir(it->c_str());
        }
    }
}

bool ConfigfsGadget::Bind(const std::string& udc) {
    return Ok() && Write("UDC", udc);
}

bool ConfigfsGadget::Unbind() {
    // Writing an empty name detaches; it fails when the gadget is not bound.
    std::ofstream file(directory_ + "/UDC");
    file << "\n";
    // The stream is buffered, so the kernel's refusal may show only once close has flushed it.
    file.close();
    return !file.fail();
}

std::string ConfigfsGadget::FunctionDevice(std::size_t i) const {
    std::ifstream file(directory_ + "/functions/hid.usb" + std::to_string(i) + "/dev");
    unsigned major = 0, minor = 0;
    char colon = 0;
    // The file holds major:minor, so "236:1" gives /dev/hidg1; an unreadable file or an index out
    // of range gives an empty string.
    if (i >= functionCount_ || !(file >> major >> colon >> minor) || colon != ':') {
        return {};
    }
    return "/dev/hidg" + std::to_string(minor);
}

bool ConfigfsGadget::Write(const std::string& file, const std::string& value) {
    const std::string path = directory_ + "/" + file;
    const int fd = ::open(path.c_str(), O_WRONLY | O_CLOEXEC);
    const ssize_t written = fd >= 0 ? ::write(fd, value.data(), value.size()) : -1;
    // Saved before close, which may overwrite errno.
    const int error = errno;
    if (fd >= 0) {
        ::close(fd);
    }
    if (written != static_cast<ssize_t>(value.size())) {
        error_ = "write " + path + ": " + std::strerror(error);
        return false;
    }
    return true;
}

bool ConfigfsGadget::MakeDirectory(const std::string& path) {
    if (::mkdir(path.c_str(), 0755) != 0) {
        error_ = "mkdir " + path + ": " + std::strerror(errno);
        return false;
    }
    // Recorded only on success, so a directory that already existed is an error and is not removed
    // by the destructor.
    made_.push_back(path);
    return true;
}

} // namespace velqor::kernel
