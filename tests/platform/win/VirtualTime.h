#pragma once

// Installs a virtual clock for the test's life.

#include "platform/win/VirtualClock.h"

#include <gtest/gtest.h>

namespace velqor::win::test {

class VirtualTime : public testing::Test {
protected:
    VirtualTime() { SetClock(&clock); }
    ~VirtualTime() override { SetClock(nullptr); }

    VirtualClock clock;
};

} // namespace velqor::win::test
