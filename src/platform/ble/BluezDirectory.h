#pragma once

// BlueZ's view of the Bluetooth devices it knows and the GATT services it has resolved, read in
// one D-Bus call. Qt Bluetooth does not expose a device's PnP id; BlueZ gives it as the modalias.

#include "GattPaths.h"

#include <QString>
#include <optional>
#include <vector>

namespace velqor::ble {

struct BluezDevice {
    QString objectPath;
    QString address; // "AA:BB:CC:DD:EE:FF"
    QString alias;
    bool connected = false;
    bool servicesResolved = false;
    std::optional<PnpId> pnpId;
};

struct BluezService {
    QString devicePath;
    QString uuid;
};

struct BluezObjects {
    std::vector<BluezDevice> devices;
    std::vector<BluezService> services;
};

// Empty lists when there is no system bus, no BlueZ or no adapter; empty optional when BlueZ
// did not answer within the time limit.
std::optional<BluezObjects> ReadBluezObjects(int timeoutMs);

} // namespace velqor::ble
