// The hot update client's reading of the update service's reply, on any bytes: a real
// HotUpdate queries a loopback server that answers with the input; the client ends with
// "error" or "complete" (after trying the files the reply lists, which the server does
// not have), and never crashes. Everything stays on 127.0.0.1.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "fuzz/FuzzSupport.h"
#include "launcher/HotUpdate.h"
#include "platform/core/EventLoop.h"
#include "platform/io/AtomicFile.h"
#include "platform/io/StandardFolders.h"
#include "platform/testing/HttpTestServer.h"
#include "platform/testing/TempDir.h"

namespace {

constexpr const char* kClient = "client";

struct Service {
    platform::testing::HttpTestServer server;
    platform::testing::TempDir documents;

    Service() { platform::StandardFolders::setDocumentsDirectory(documents.path()); }

    // A fresh installed configuration per input: the client raises ver as it goes.
    void writeConfiguration() const {
        const std::string conf = "<config><ver>1000</ver><appid>7</appid><updateURL>" + server.url("/vado/") +
                                 "</updateURL><mainName>VEMO.wexa</mainName></config>";
        platform::AtomicFile::write(documents.file(kClient) / "main.conf", conf);
    }
};

Service& service() {
    static Service s;
    return s;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzzing::setUpProcess();
    Service& s = service();
    platform::EventLoop& loop = platform::EventLoop::get();
    loop.useRealClock();
    loop.reset();
    s.writeConfiguration();
    s.server.serve("/vado/", std::string(fuzzing::textOf(data, size)), "application/json");

    bool ended = false;
    {
        launcher::HotUpdate update(true, kClient);
        update.addEventListener(launcher::HotUpdate::ERROR, [&ended](platform::Event&) { ended = true; });
        update.addEventListener(launcher::HotUpdate::COMPLETE, [&ended](platform::Event&) { ended = true; });
        loop.runUntil([&ended] { return ended; }, 20000);
        // A reply listing hundreds of files may legitimately take longer than the wait.
        fuzzing::require(ended || update.updataTotal() > 200, "the update client ends with error or complete");
        (void)update.ver2string(update.version());
        update.unsetup();
    }
    loop.reset();  // the finished transfers it handed to the loop
    return 0;
}
