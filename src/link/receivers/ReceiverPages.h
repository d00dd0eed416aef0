#pragma once

// What the receiver monitors ask of the main window's eleven pages.

namespace velqor {

class DeviceLink;

class ReceiverPages {
public:
    // The link of the page of model index m (0 ... 10); null when there is none. Any thread.
    virtual DeviceLink* PageLink(int modelIndex) = 0;
    // Shows the model's device-list container ("ver_device_<n>"). Called on poll threads; the
    // implementation hands the change to the UI thread.
    virtual void ShowDeviceContainer(int modelIndex) = 0;

protected:
    ~ReceiverPages() = default;
};

} // namespace velqor
