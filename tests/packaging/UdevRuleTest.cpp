/*
 * Compares the packaged udev rule file with the model tables. The first test goes from the tables
 * to the file, so a model or receiver whose id has no rule fails; the second goes through the rule
 * lines and checks the match and access keys of each.
 */
#include "model/ModelTable.h"
#include "model/ReceiverTable.h"

#include <cstdio>
#include <fstream>
#include <gtest/gtest.h>
#include <sstream>
#include <string>
#include <vector>

namespace {

std::vector<std::string> RuleLines() {
    std::ifstream file(VELQOR_UDEV_RULE_FILE);
    std::vector<std::string> lines;
    for (std::string line; std::getline(file, line);) {
        // A file that cannot be opened also ends up here with no lines, which the first test
        // reports before it looks for ids.
        if (!line.empty() && line[0] != '#') {
            lines.push_back(line);
        }
    }
    return lines;
}

std::string HidId(unsigned bus, velqor::UsbIds ids) {
    char text[32];
    // Bus 3 with ids 0x12AB and 0x0034 gives "0003:12AB:0034.*". Padding and upper case matter,
    // because HasRuleFor compares the text exactly.
    std::snprintf(text, sizeof text, "%04X:%04X:%04X.*", bus, unsigned{ids.vid}, unsigned{ids.pid});
    return text;
}

bool HasRuleFor(const std::vector<std::string>& lines, const std::string& hidId) {
    for (const auto& line : lines) {
        if (line.find("KERNELS==\"" + hidId + "\"") != std::string::npos) {
            return true;
        }
    }
    return false;
}

TEST(UdevRule, NamesEveryCableReceiverAndBluetoothId) {
    const auto lines = RuleLines();
    ASSERT_FALSE(lines.empty());
    for (const auto& model : velqor::kModelTable) {
        EXPECT_TRUE(HasRuleFor(lines, HidId(0x0003, {model.wiredVid, model.wiredPid})))
            << model.displayName;
        EXPECT_TRUE(HasRuleFor(lines, HidId(0x0005, model.bleVidPid))) << model.displayName;
    }
    for (const auto& receiver : velqor::kReceiverKinds) {
        EXPECT_TRUE(HasRuleFor(lines, HidId(0x0003, receiver.ids)));
    }
}

TEST(UdevRule, GrantsTheSeatedUserOnlyAndNoWorldWritableMode) {
    for (const auto& line : RuleLines()) {
        EXPECT_NE(line.find("SUBSYSTEM==\"hidraw\""), std::string::npos) << line;
        EXPECT_NE(line.find("TAG+=\"uaccess\""), std::string::npos) << line;
        EXPECT_EQ(line.find("MODE"), std::string::npos) << line;
    }
}

} // namespace
