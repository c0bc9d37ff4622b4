/*
 * Checks how the extension answers permission calls from the host's permission setting. Both
 * functions are run against each setting, and the answer has to arrive through the loop after the
 * call has returned.
 */
#include <gtest/gtest.h>

#include "ZDevFixture.h"
#include "platform/host/HostSettings.h"

namespace platform::testing {
namespace {

using PermissionTest = ZDevFixture;

// The setting is read at each call, so one context serves every case.
TEST_F(PermissionTest, AnswersByTheHostSettingAfterTheCall) {
    struct Case {
        std::optional<std::string> setting;
        std::vector<Report> expected;
    };
    const std::vector<Report> granted{{"Received_Permission_Status", "granted"}};
    // An unset or unknown value answers "granted", while "none" produces no report at all.
    const Case cases[] = {
        {std::nullopt, granted},
        {"granted", granted},
        {"denied", {{"Received_Permission_Status", "denied"}}},
        {"none", {}},
        {"sometimes", granted},
    };
    for (const Case& c : cases) {
        for (const auto& [function, argument] : {std::pair{"Star_CheckPermission", ""},
                                                 std::pair{"Star_Request_Permission", "Go"}}) {
            SCOPED_TRACE(std::string(function) + " with setting " + c.setting.value_or("(unset)"));
            // The setting outlives an iteration, so the unset case needs an explicit removal.
            if (c.setting) HostSettings::set(HostSettings::kPermission, *c.setting);
            else HostSettings::remove(HostSettings::kPermission);
            const std::size_t before = reports().size();

            zdev().callFunction(function, {argument});
            EXPECT_EQ(reports().size(), before) << "reported inside call()";
            deliver();
            // Comparing the whole tail after the old count also proves the empty case and catches
            // a second report.
            EXPECT_EQ(std::vector<Report>(reports().begin() + before, reports().end()), c.expected);
        }
    }
}

TEST_F(PermissionTest, UnknownSettingIsLogged) {
    HostSettings::set(HostSettings::kPermission, "sometimes");
    zdev().callFunction("Star_CheckPermission", {""});
    EXPECT_TRUE(log().contains("unknown permission setting \"sometimes\""));
}

}  // namespace
}  // namespace platform::testing
