/*
 * Checks that the push client id belongs to a documents directory and is stored there. Each
 * request goes through a newly opened context, so an id held only by one context would not pass.
 * The tests swap the directory, damage the stored file or block its folder between requests.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <regex>

#include "ZDevFixture.h"
#include "platform/io/StandardFolders.h"

namespace platform::testing {
namespace {

class PushClientIdTest : public ZDevFixture {
protected:
    // Asks a new context for the id of the current documents directory.
    std::string clientId() {
        auto context = open();
        const std::size_t before = reports().size();
        context->callFunction("Star_PushNotification");
        deliver();
        EXPECT_EQ(reports().size(), before + 1);
        // EXPECT does not stop the function, so this guards the index when no report came.
        if (reports().size() <= before) return {};
        EXPECT_EQ(reports()[before].code, "Received_Getui_ClientId");
        return reports()[before].level;
    }
    static bool looksLikeAnId(const std::string& id) { return std::regex_match(id, std::regex("[0-9a-f]{32}")); }
};

TEST_F(PushClientIdTest, SameForADocumentsDirectoryDifferentForAnother) {
    const std::string first = clientId();
    EXPECT_TRUE(looksLikeAnId(first)) << first;
    EXPECT_EQ(clientId(), first);

    TempDir other;
    StandardFolders::setDocumentsDirectory(other.path());
    const std::string second = clientId();
    EXPECT_TRUE(looksLikeAnId(second)) << second;
    EXPECT_NE(second, first);

    // Going back shows that the second directory's id did not replace the first.
    StandardFolders::setDocumentsDirectory(documents_.path());
    EXPECT_EQ(clientId(), first);
}

TEST_F(PushClientIdTest, KeptInTheDocumentsDirectory) {
    const std::string id = clientId();
    std::ifstream stored(documents_.file(".device/push-client-id"));
    std::string line;
    std::getline(stored, line);
    EXPECT_EQ(line, id);
}

TEST_F(PushClientIdTest, DamagedFileGetsANewId) {
    std::filesystem::create_directories(documents_.file(".device"));
    // The temporary stream closes at the end of the statement, so the damaged text is on disk
    // before the id is asked for.
    std::ofstream(documents_.file(".device/push-client-id")) << "not-an-id";
    const std::string id = clientId();
    EXPECT_TRUE(looksLikeAnId(id)) << id;
    EXPECT_EQ(clientId(), id);
}

TEST_F(PushClientIdTest, UnstorableIdIsStillReported) {
    // A plain file of this name keeps the folder from being created.
    std::ofstream(documents_.file(".device")) << "a file where the folder should be";
    EXPECT_TRUE(looksLikeAnId(clientId()));
    EXPECT_TRUE(log().contains("could not be stored"));
}

}  // namespace
}  // namespace platform::testing
