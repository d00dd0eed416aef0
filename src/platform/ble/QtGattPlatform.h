#pragma once

// The program's GattPlatform: BlueZ's device list (with the PnP id as its modalias) over D-Bus,
// GATT through Qt Bluetooth LE. All Qt objects live on one worker thread with its own event loop;
// each call posts its work there and waits for it within a time limit. Notifications reach their
// callbacks on a delivery thread of their own. Nothing runs until the first call.
// Create it after the QCoreApplication and destroy it before.

#include "GattPlatform.h"

#include <memory>

namespace velqor::ble {

class QtGattPlatform final : public GattPlatform {
public:
    struct Timeouts {
        int listMs = 1000;      // device and service lists
        int openMs = 3000;      // connection and service discovery of a device
        int operationMs = 1000; // a descriptor or characteristic write, a registration
    };

    QtGattPlatform();
    explicit QtGattPlatform(Timeouts timeouts);
    // Destroy it once the threads that call it have stopped, and never inside a notification
    // callback.
    ~QtGattPlatform() override;

    std::optional<std::vector<BluetoothDevice>> PresentDevices() override;
    std::optional<std::vector<std::string>> GattServiceInterfacePaths() override;
    std::unique_ptr<GattServiceInterface> Open(const std::string& path) override;
    bool UnregisterValueChanged(GattEventHandle handle) override;

    class Worker;

private:
    std::unique_ptr<Worker> m_worker;
};

} // namespace velqor::ble
