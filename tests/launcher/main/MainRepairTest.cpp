#include <gtest/gtest.h>

#include "launcher/Main.h"
#include "tests/launcher/main/LauncherFixture.h"
#include "tests/launcher/support/TestArchive.h"

namespace {

using launcher_tests::LauncherFixture;
using launcher_tests::TestArchive;
using Toasts = std::vector<std::pair<std::string, int>>;

// The tests compare these texts whole, path included. A repair at start shows kMissing first and
// then either kRepaired or kFailed.
const std::string kMissing = "主文件丢失，正在前往服务器下载……VEMO/VEMO.wexa";
const std::string kRepaired = "主文件已重置，正在重新加载……VEMO/VEMO.wexa";
const std::string kFailed = "修复失败，请卸载APP重新安装";

// An install archive whose client module is missing or spoilt, and a download endpoint.
class MainRepairTest : public LauncherFixture {
protected:
    void SetUp() override {
        LauncherFixture::SetUp();
        standardApp();
    }
    // Replaces the standard VEMO.zip. An empty string leaves that entry out, and other text goes
    // in as given, so a module can be paired with a signature that does not match it.
    void archiveWithout(const std::string& module, const std::string& signature) {
        TestArchive::Entries entries = {{"VEMO/main.conf", clientConf("1025")},
                                        {"VEMO/mainlocal.conf", clientConf("1025", "/backup/vado/")}};
        if (!module.empty()) entries.emplace_back("VEMO/VEMO.wexa", module);
        if (!signature.empty()) entries.emplace_back("VEMO/VEMO.wexa.sig", signature);
        app().writeFile("VEMO.zip", TestArchive::make(entries));
    }
    // The endpoint offers the module under a .so name, though it is installed as VEMO.wexa. The
    // caller picks the signature, so a test can serve a wrong one.
    void offerDownload(const std::string& signature) {
        server_.serve("/download/VEMO.so", clientModule());
        server_.serve("/download/VEMO.so.sig", signature);
    }
    bool toastShown(const std::string& text) const {
        for (const auto& [message, code] : toasts())
            if (message == text) return true;
        return false;
    }
    std::string moduleText() const {
        const auto bytes = clientModule();
        return std::string(bytes.begin(), bytes.end());
    }
};

TEST_F(MainRepairTest, MissingModuleIsDownloadedCheckedAndStarted) {
    archiveWithout("", "");
    offerDownload(sign(clientModule()));
    launch();
    ASSERT_TRUE(runUntil([this] { return handedOff(); }));
    EXPECT_EQ(toasts(), (Toasts{{kMissing, 1}, {kRepaired, 1}}));
    EXPECT_EQ(docs().readFile("VEMO/VEMO.wexa"), clientModule());
    EXPECT_EQ(docs().readText("VEMO/VEMO.wexa.sig"), sign(clientModule()));
    EXPECT_EQ(server_.requestCount("/download/VEMO.so"), 1u);
}

TEST_F(MainRepairTest, TamperedModuleIsRefusedAndRepaired) {
    std::string tampered = moduleText();
    // Changing the middle byte keeps the length, so the signature is what gives the module away.
    // XOR with a value other than zero is certain to change the byte.
    tampered[tampered.size() / 2] ^= 0x5A;
    archiveWithout(tampered, sign(clientModule()));
    offerDownload(sign(clientModule()));
    launch();
    ASSERT_TRUE(runUntil([this] { return handedOff(); }));
    EXPECT_TRUE(logged("VEMO/VEMO.wexa has a wrong signature"));
    // A refused module takes the same path as an absent one, down to the same first toast.
    EXPECT_EQ(toasts(), (Toasts{{kMissing, 1}, {kRepaired, 1}}));
    EXPECT_EQ(docs().readFile("VEMO/VEMO.wexa"), clientModule());
}

TEST_F(MainRepairTest, UnsignedModuleIsTreatedAsMissing) {
    // The module itself is intact here; the lack of a signature is enough to refuse it.
    archiveWithout(moduleText(), "");
    offerDownload(sign(clientModule()));
    launch();
    ASSERT_TRUE(runUntil([this] { return handedOff(); }));
    EXPECT_TRUE(logged("VEMO/VEMO.wexa has no signature"));
    EXPECT_TRUE(toastShown(kRepaired));
}

TEST_F(MainRepairTest, FailedDownloadEndsWithTheFailureToast) {
    archiveWithout("", "");
    launch();  // nothing is served under /download/
    ASSERT_TRUE(runUntil([this] { return toastShown(kFailed); }));
    // Gives a late hand-off or a further toast time to appear before the exact list is compared.
    settle();
    EXPECT_EQ(toasts(), (Toasts{{kMissing, 1}, {kFailed, 1}}));
    EXPECT_FALSE(handedOff());
    EXPECT_FALSE(docs().exists("VEMO/VEMO.wexa"));
}

TEST_F(MainRepairTest, DownloadSignedByAnotherKeyIsNotWritten) {
    archiveWithout("", "");
    const auto stranger = platform::Signature::generateKeyPair();
    offerDownload(platform::ModuleSignature::sign(clientModule(), {"VEMO", 0}, stranger.privateKey));
    launch();
    ASSERT_TRUE(runUntil([this] { return toastShown(kFailed); }));
    settle();
    EXPECT_FALSE(handedOff());
    EXPECT_FALSE(docs().exists("VEMO/VEMO.wexa"));
}

TEST_F(MainRepairTest, DownLoadMainRepairsOnRequest) {
    launch();
    ASSERT_TRUE(runUntil([this] { return handedOff(); }));
    // The download is offered after the hand-off, so the start cannot have used it, and the
    // repaired toast can come from the DownLoadMain call alone.
    offerDownload(sign(clientModule()));
    docs().remove("VEMO/VEMO.wexa");
    main_->call("DownLoadMain");
    ASSERT_TRUE(runUntil([this] { return toastShown(kRepaired); }));
    EXPECT_EQ(docs().readFile("VEMO/VEMO.wexa"), clientModule());
}

}  // namespace
