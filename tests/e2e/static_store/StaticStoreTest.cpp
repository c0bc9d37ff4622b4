// A published store served by a stock nginx as static files: vemo updates from it as from
// vemo-update-server, and both answer every query alike.
#include <httplib.h>

#include <gtest/gtest.h>


#include "platform/io/AtomicFile.h"
#include "platform/io/Json.h"
#include "platform/testing/ChildProcess.h"
#include "platform/testing/FileContent.h"
#include "platform/testing/LoopbackPort.h"
#include "platform/testing/TempDir.h"
#include "tests/e2e/launcher/RoadFixture.h"

namespace {

using namespace std::chrono_literals;
using launcher_tests::RoadFixture;
using NginxProcess = platform::testing::ChildProcess;

using platform::testing::readFile;

// nginx as a plain process of the test: its configuration, pid, logs and temporary files in
// a folder of its own, listening on a free loopback port, serving the site's directives.
class StaticStoreTest : public RoadFixture {
protected:
    void SetUp() override {
        RoadFixture::SetUp();
        nginxPort_ = platform::testing::freeLoopbackPort();
        const std::string p = nginx_.path().string();
        std::filesystem::create_directories(nginx_.path() / "logs");
        // In the foreground and without a master process, nginx is the very process that
        // ChildProcess started, so a signal reaches it and no worker stays behind. Its pid, logs
        // and temporary files go to the test's folder instead of nginx's built-in paths. The
        // included file need not exist yet, as it is read only when nginx starts.
        platform::AtomicFile::write(
            nginx_.file("nginx.conf"),
            "daemon off;\nmaster_process off;\npid " + p + "/nginx.pid;\nerror_log " + p + "/logs/error.log;\n"
            "events { worker_connections 64; }\nhttp {\n  access_log " + p + "/logs/access.log;\n"
            "  client_body_temp_path " + p + "/body;\n  proxy_temp_path " + p + "/proxy;\n"
            "  fastcgi_temp_path " + p + "/fastcgi;\n  uwsgi_temp_path " + p + "/uwsgi;\n"
            "  scgi_temp_path " + p + "/scgi;\n  server {\n    listen 127.0.0.1:" + std::to_string(nginxPort_) +
            ";\n    include " + (site() / "nginx-vemo.conf").string() + ";\n  }\n}\n");
    }
    void TearDown() override {
        // The pointer is null when a test stopped before startNginx(). The wait lets nginx finish
        // before its folder is removed.
        if (nginxProcess_) {
            nginxProcess_->signal(SIGTERM);
            nginxProcess_->waitForExit(10s);
        }
        RoadFixture::TearDown();
    }

    std::filesystem::path site() const { return nginx_.path() / "site"; }
    std::string nginxBase() const { return "http://127.0.0.1:" + std::to_string(nginxPort_); }
    std::vector<std::string> toSite() const { return {"--static", site().string()}; }

    // After the site has been written: nginx reads its directives once, at start.
    void startNginx() {
        // The -e option is needed because nginx opens an error log before it has read the
        // configuration, and would use its built-in path for that.
        nginxProcess_ = std::make_unique<NginxProcess>(
            std::vector<std::string>{NGINX_EXE, "-p", nginx_.path().string(), "-e", nginx_.file("logs/error.log").string(),
                                     "-c", nginx_.file("nginx.conf").string()});
        ASSERT_TRUE(platform::testing::waitUntilListening(nginxPort_, 10s)) << nginxProcess_->errors();
    }
    std::string accessLog() const { return readFile(nginx_.path() / "logs" / "access.log"); }

    platform::testing::TempDir nginx_;
    int nginxPort_ = 0;
    // Declared after the folder, so it is destroyed before it.
    std::unique_ptr<NginxProcess> nginxProcess_;
};

TEST_F(StaticStoreTest, VemoUpdatesFromAStoreServedByNginx) {
    auto archive = clientArchive();
    // Has to happen before packageApp() packs the archive. The client then asks nginx instead of
    // base(), the address of vemo-update-server.
    archive[1].second = clientConf("1025", nginxBase() + "/vado/");
    packageApp(archive);
    publish(26, {{"VEMO/lessons/two.txt", "lesson two"}, {"VEMO/lessons/one.txt", "lesson one, revised"}}, toSite());
    publish(27, {{"VEMO/lessons/three.txt", "lesson three"}}, toSite());
    startNginx();

    // The installed 1025 asks as v=25, fetches 26 and then 27, and ends as 1027, logged as 2.0.27.
    const Run run = runVemo(20'000);
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_TRUE(run.logged("[Main] 更新完毕，当前版本号: 2.0.27")) << run.log;
    EXPECT_EQ(readDoc("VEMO/lessons/one.txt"), "lesson one, revised");
    EXPECT_EQ(readDoc("VEMO/lessons/three.txt"), "lesson three");
    EXPECT_NE(readDoc("VEMO/main.conf").find("<ver>1027</ver>"), std::string::npos);
    EXPECT_TRUE(handoff().isMap());

    const std::string requests = accessLog();
    const auto query = requests.find("\"GET /vado/?v=25&appid=12 HTTP/1.1\" 200");
    const auto first = requests.find("\"GET /vidaroda/12/26/update.zip HTTP/1.1\" 200");
    const auto second = requests.find("\"GET /vidaroda/12/27/update.zip HTTP/1.1\" 200");
    ASSERT_NE(query, std::string::npos) << requests;
    ASSERT_NE(second, std::string::npos) << requests;
    EXPECT_LT(query, first);
    // This also fails when the first download is missing: find() then gave npos, the largest
    // value, which is not below second.
    EXPECT_LT(first, second);
    EXPECT_EQ(serverLog().find("/vado/"), std::string::npos) << "the device asked vemo-update-server";
}

TEST_F(StaticStoreTest, NginxAnswersEveryQueryAsTheUpdateServerDoes) {
    publish(3, {{"VEMO/a.txt", "a"}});
    publish(5, {{"VEMO/b.txt", "b"}}, {"--name", "b.zip"});
    publish(5, {{"VEMO/c.txt", "c"}}, {"--name", "c.zip"});
    publish(8, {{"VEMO/d.txt", "d"}}, {"--debug"});
    // Only this last call writes the site, and it brings the whole store along: further down,
    // nginx must also serve files of versions 5 and 8.
    publish(9, {{"VEMO/e.txt", "e"}}, toSite());
    startNginx();

    // The base class keeps its port private, so the number is cut from the address behind the last
    // colon; the first colon belongs to http.
    httplib::Client ours("127.0.0.1", std::stoi(base().substr(base().rfind(':') + 1)));
    httplib::Client nginx("127.0.0.1", nginxPort_);
    const std::vector<std::string> queries = {
        "/vado/?v=0&appid=12",  "/vado/?v=3&appid=12",         "/vado/?v=4&appid=12",
        "/vado/?v=8&appid=12",  "/vado/?v=4&debug=1&appid=12", "/vado/?v=8&debug=1&appid=12",
        "/vado/?v=9&appid=12",  "/vado/?v=4000000000&appid=12", "/vado/?v=4&debug=0&appid=12",
        "/vado/?v=4&appid=13",  "/vado/?v=4",                   "/vado/?v=x&appid=12",
        "/vado/?appid=12",      "/vado/?v=4&appid=..",          "/vado/?v=4&appid=a/b",
    };
    // The update server's answer is the measure, so no expected status is written down. The
    // queries cover versions below, at, between and above the published ones, a number too large
    // for a signed 32-bit integer, absent or malformed parameters, and application ids shaped like
    // paths.
    for (const auto& query : queries) {
        const auto expected = ours.Get(query.c_str());
        const auto served = nginx.Get(query.c_str());
        ASSERT_TRUE(expected && served) << query;
        EXPECT_EQ(served->status, expected->status) << query;
        // Only a 200 must match byte for byte. For a refusal it is enough that nginx sends JSON
        // whose code is -1.
        if (expected->status == 200) EXPECT_EQ(served->body, expected->body) << query;
        else EXPECT_EQ(platform::Json::parse(served->body).get("code").toInt(), -1) << query << " " << served->body;
        // Position 0 means that the header begins with the type, so a charset may follow it, while
        // a missing header fails.
        EXPECT_EQ(served->get_header_value("Content-Type").find("application/json"), 0u) << query;
    }
    // Every listed file is there, hidden names are not.
    const std::vector<std::pair<std::string, int>> files = {
        {"/vidaroda/12/5/b.zip", 200}, {"/vidaroda/12/8/update.zip", 200}, {"/vidaroda/12/8/.debug", 404},
        {"/vado/12/4.json", 404},      {"/elsewhere", 404},
    };
    for (const auto& [path, status] : files) {
        const auto served = nginx.Get(path.c_str());
        ASSERT_TRUE(served) << path;
        EXPECT_EQ(served->status, status) << path;
    }
}

}  // namespace
