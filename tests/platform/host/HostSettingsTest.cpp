/*
 * Exercises HostSettings, a static store of string values by key, through setting, reading with a
 * fallback, overwriting, removing and clearing. Since the store outlives a single test, the
 * fixture empties it after each one.
 */
#include "platform/host/HostSettings.h"

#include <gtest/gtest.h>

namespace platform {
namespace {

class HostSettingsTest : public ::testing::Test {
protected:
    void TearDown() override { HostSettings::clear(); }
};

TEST_F(HostSettingsTest, SetGetHasAndRemove) {
    // A missing key gives the caller's fallback, or an empty string if none is passed, so has() is
    // needed to tell a missing key from an empty value.
    EXPECT_FALSE(HostSettings::has(HostSettings::kPermission));
    EXPECT_EQ(HostSettings::get(HostSettings::kPermission, "granted"), "granted");
    EXPECT_EQ(HostSettings::get(HostSettings::kPermission), "");

    HostSettings::set(HostSettings::kPermission, "denied");
    HostSettings::set("empty", "");
    EXPECT_EQ(HostSettings::get(HostSettings::kPermission, "granted"), "denied");
    EXPECT_TRUE(HostSettings::has("empty"));
    EXPECT_EQ(HostSettings::get("empty", "fallback"), "") << "an empty value is still a value";

    HostSettings::set(HostSettings::kPermission, "none");
    EXPECT_EQ(HostSettings::get(HostSettings::kPermission), "none");

    EXPECT_TRUE(HostSettings::remove(HostSettings::kPermission));
    // The second remove finds nothing and returns false; the fallback applies again afterwards.
    EXPECT_FALSE(HostSettings::remove(HostSettings::kPermission));
    EXPECT_EQ(HostSettings::get(HostSettings::kPermission, "granted"), "granted");

    HostSettings::clear();
    EXPECT_FALSE(HostSettings::has("empty"));
}

}  // namespace
}  // namespace platform
