#pragma once

// The emulated pages with the receiver monitors, and what the receiver tests ask of a page.

#include "CableLinkFixture.h"
#include "emulator/EmulatedPages.h"

namespace velqor::test {

class ReceiverLinkFixture : public emulator::EmulatedPages {
public:
    LinkState Links(int number) { return Page(number).Session().Links(); }
    ApplyFlags Flags(int number) { return Page(number).Session().Lock()->apply; }
    bool Applied(int number) {
        const auto s = Page(number).Session().Lock();
        return s->apply.appliedOnce && s->lastWritten == *s->Current();
    }
};

} // namespace velqor::test
