/*
 * Checks the step loader from request to callback: merging, decoding by type, pooling, module
 * signatures, the picture budget and failures. A test queues addresses with addLoad, runs the loop
 * until enough callbacks are recorded, and then looks at the results, the pool and the log. An
 * address already in the pool is answered inside addLoad; otherwise the loop has to run first. The
 * loader is shared, and the base fixture resets it around each test. Files come from a temporary
 * folder, and web addresses from a local test server.
 */
#include "toolkit/net/StepLoader.h"

#include <gtest/gtest.h>

#include "LoaderTestSupport.h"
#include "platform/core/Error.h"
#include "platform/display/Bitmap.h"
#include "platform/display/DisplayContainer.h"
#include "platform/gfx/ImageCodec.h"
#include "platform/gfx/PictureBudget.h"
#include "platform/gfx/PixelBuffer.h"
#include "platform/io/FileUrl.h"
#include "platform/io/ModuleSignature.h"
#include "platform/io/Signature.h"
#include "platform/testing/HttpTestServer.h"
#include "platform/testing/ScopedPictureBudget.h"
#include "toolkit/net/XmlResult.h"

namespace halvern::net::testing {
namespace {

using platform::Value;
using platform::ValueList;

platform::Bytes pngOf(int width, int height, std::uint32_t argb) {
    platform::PixelBuffer image(width, height, true, argb);
    return platform::ImageCodec::encodePng(image);
}

// Reads the prebuilt module whole. A file that cannot be opened gives an empty buffer here without
// an error, so the trouble would first show in the tests that expect the module to start.
platform::Bytes moduleFixture() {
    std::ifstream in(std::string(TOOLKIT_NET_FIXTURE_DIR) + "/container.so", std::ios::binary);
    return platform::Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

class StepLoaderTest : public LoaderTest {
protected:
    StepLoader& loader() { return StepLoader::me(); }

    // Writes the packaged main.conf naming a fresh trusted key; returns the key pair.
    platform::Signature::KeyPair trust() {
        auto keys = platform::Signature::generateKeyPair();
        // main.conf is replaced whole, so after a second call modules signed with the earlier pair
        // no longer match the trusted key.
        write("main.conf", "<root><documentsUrl>x</documentsUrl><publicKey>" + keys.publicKey + "</publicKey></root>");
        return keys;
    }
    void writeSignedModule(const std::string& name, const platform::Signature::KeyPair& keys) {
        const platform::Bytes module = moduleFixture();
        writeBytes(name, module);
        // The signature covers the module's name as well as its bytes and lies beside the file,
        // for example m.so.sig for m.so. Changing either the bytes or the name makes it invalid.
        write(name + ".sig", platform::ModuleSignature::sign(module, {platform::ModuleSignature::moduleName(name), 0},
                                                             keys.privateKey));
    }
};

TEST_F(StepLoaderTest, RefusesConstructionWithoutTheToken) {
    try {
        StepLoader loader(Value("guess"));
        // FAIL() leaves the test at once, so the check after the catch block is reached only when
        // the constructor has thrown.
        FAIL() << "constructed without the token";
    } catch (const platform::Error& e) {
        EXPECT_STREQ(e.what(), "StepLoader是一个单例，请使用静态的me方法进行访问。");
    }
    EXPECT_EQ(&StepLoader::me(), &StepLoader::me());
}

TEST_F(StepLoaderTest, MergesRequestsForOneAddressAndCallsTheLaterOneFirst) {
    platform::testing::HttpTestServer server;
    server.serve("/a.txt", std::string("hello"));
    Calls calls;
    loader().addLoad(server.url("/a.txt"), calls.callback("first"), true, StepLoader::TYPE_STRING);
    // The loop has not run yet, so this request joins the waiting one. Both callbacks are served
    // by a single transfer, the later one first.
    loader().addLoad(server.url("/a.txt"), calls.callback("second"), true, StepLoader::TYPE_STRING);
    ASSERT_TRUE(waitForCalls(calls, 2));
    EXPECT_EQ(calls.order, (std::vector<std::string>{"second", "first"}));
    EXPECT_EQ(calls.results[0].asString(), "hello");
    EXPECT_EQ(server.requestCount("/a.txt"), 1u);
    EXPECT_TRUE(log().contains("[stepLoader] 开始处理" + server.url("/a.txt")));
}

TEST_F(StepLoaderTest, DropsTheSameCallbackForAWaitingAddress) {
    write("a.txt", "x");
    Calls calls;
    // The same Value has to be passed twice for the loader to see a duplicate; two separately made
    // callbacks, as in the merging test, are both called.
    Value callback = calls.callback("one");
    loader().addLoad("a.txt", callback, true, StepLoader::TYPE_STRING);
    loader().addLoad("a.txt", callback, true, StepLoader::TYPE_STRING);
    EXPECT_TRUE(log().contains("res is wating for load."));
    ASSERT_TRUE(waitForCalls(calls, 1));
    // The count is checked only once the queue is idle, when a second call would already have
    // arrived.
    ASSERT_TRUE(waitIdle());
    EXPECT_EQ(calls.order.size(), 1u);
}

TEST_F(StepLoaderTest, AnswersFromThePoolBeforeReturningThenRunsTheHook) {
    write("a.txt", "pooled text");
    Calls first;
    loader().addLoad("a.txt", first.callback("load"), true, StepLoader::TYPE_XML);  // not XML: null
    ASSERT_TRUE(waitForCalls(first, 1));
    EXPECT_TRUE(first.results[0].isNull());
    EXPECT_TRUE(loader().getResByUrl("a.txt").isNull());

    // The null from the failed XML reading was not pooled, so this request reads the file again,
    // now as bytes, and that result is kept.
    loader().addLoad("a.txt", first.callback("again"), true, StepLoader::TYPE_BIN);
    ASSERT_TRUE(waitForCalls(first, 2));
    Value pooled = loader().getResByUrl("a.txt");
    ASSERT_TRUE(pooled.isBytes());

    std::vector<std::string> order;
    // The hook is set while nothing is queued, so the pooled answer below finishes the work:
    // callback first, then hook, both before addLoad returns.
    loader().onAllComplate([&] { order.push_back("hook"); });
    loader().addLoad("a.txt", Value([&](const ValueList& args) {
        order.push_back("callback");
        EXPECT_EQ(args.at(0), pooled);  // the pooled object itself, whatever type is asked
    }), true, StepLoader::TYPE_STRING);
    EXPECT_EQ(order, (std::vector<std::string>{"callback", "hook"}));
}

TEST_F(StepLoaderTest, IgnoresAnEmptyAddress) {
    bool hook = false;
    loader().onAllComplate([&] { hook = true; });
    Calls calls;
    loader().addLoad("", calls.callback("none"));
    advance(10);
    EXPECT_TRUE(calls.order.empty());
    // An empty address does not even count as finished work: it runs neither callback nor hook and
    // logs nothing.
    EXPECT_FALSE(hook);
    EXPECT_TRUE(log().lines().empty());
}

TEST_F(StepLoaderTest, TurnsBackslashesInHttpAddressesOnly) {
    platform::testing::HttpTestServer server;
    server.serve("/dir/a.txt", std::string("web"));
    // The file's name really contains a backslash, so the request finds it only if the loader
    // leaves file addresses untouched.
    write("dir\\b.txt", "file with a backslash in its name");
    Calls calls;
    std::string address = server.url("/dir\\a.txt");
    loader().addLoad(address, calls.callback("http"), true, StepLoader::TYPE_STRING);
    loader().addLoad("dir\\b.txt", calls.callback("file"), true, StepLoader::TYPE_STRING);
    ASSERT_TRUE(waitForCalls(calls, 2));
    EXPECT_EQ(server.requestCount("/dir/a.txt"), 1u);
    // The pool key is the corrected address, so the result is found under the form with forward
    // slashes.
    EXPECT_FALSE(loader().getResByUrl(server.url("/dir/a.txt")).isNull());
    EXPECT_EQ(loader().getResByUrl("dir\\b.txt").asString(), "file with a backslash in its name");
}

TEST_F(StepLoaderTest, DecodesEachLoadType) {
    writeBytes("p.png", pngOf(3, 2, 0xFF112233));
    // The text starts with a UTF-8 byte order mark, which must be gone from the string that the
    // callback gets.
    write("t.txt", "\xEF\xBB\xBFtext");
    write("d.xml", "<?xml version='1.0'?><!-- c --><root a='1'><b/></root>");
    write("d.json", "{\"n\": [1, 2]}");
    write("raw.dat", "raw");
    writeSignedModule("m.so", trust());
    Calls calls;
    loader().addLoad("p.png", calls.callback("bitmap"));
    // The addresses come in different forms on purpose: this one is a file URL, the next an
    // absolute path, and the others are relative to the application directory.
    loader().addLoad(platform::FileUrl::fromPath(base() / "t.txt"), calls.callback("string"), true, "string");
    loader().addLoad((base() / "d.xml").string(), calls.callback("xml"), true, "xml");
    loader().addLoad("d.json", calls.callback("json"), true, "json");
    // A type the loader does not know gives the raw bytes.
    loader().addLoad("raw.dat", calls.callback("other"), true, "anything");
    loader().addLoad("m.so", calls.callback("so"), true, StepLoader::TYPE_MODULE);
    ASSERT_TRUE(waitForCalls(calls, 6));
    std::map<std::string, Value> byName;
    // Results are matched by callback name, so the test does not depend on the order in which the
    // six files finish.
    for (std::size_t i = 0; i < calls.order.size(); ++i) byName[calls.order[i]] = calls.results[i];

    auto view = byName["bitmap"].as<platform::Bitmap>();
    ASSERT_TRUE(view);
    EXPECT_EQ(view->bitmapData()->width(), 3);
    EXPECT_EQ(view->bitmapData()->getPixel32(1, 1), 0xFF112233u);
    EXPECT_EQ(byName["string"].asString(), "text");
    auto xml = byName["xml"].as<XmlResult>();
    ASSERT_TRUE(xml);
    EXPECT_EQ(xml->root().name(), "root");
    // The XML declaration and the comment before the root are passed over, and b is the root's
    // single child.
    EXPECT_EQ(xml->root().childCount(), 1u);
    EXPECT_EQ(byName["json"].get("n").asList().size(), 2u);
    EXPECT_EQ(byName["other"].asBytes(), (platform::Bytes{'r', 'a', 'w'}));
    auto root = byName["so"].as<platform::DisplayObject>();
    ASSERT_TRUE(root);
    EXPECT_EQ(root->name(), "moduleRoot");
}

// Each case breaks one condition: the trusted key, the presence of a signature, the bytes or the
// name. A refused module still answers its callback, but with a placeholder in place of its root.
TEST_F(StepLoaderTest, ModulesStartOnlyWithTheTrustedKeysSignature) {
    const auto keys = trust();
    const auto stranger = platform::Signature::generateKeyPair();
    writeSignedModule("signed.so", keys);
    writeSignedModule("foreign.so", stranger);
    writeBytes("bare.so", moduleFixture());
    write("tampered.so.sig", platform::ModuleSignature::sign(moduleFixture(), {"tampered", 0}, keys.privateKey));
    // Another module's signature beside its bytes, under a name of its own.
    writeBytes("renamed.so", moduleFixture());
    write("renamed.so.sig", platform::ModuleSignature::sign(moduleFixture(), {"signed", 0}, keys.privateKey));
    platform::Bytes tampered = moduleFixture();
    // Flipping one bit of the last byte is enough, as the signature above was made over the
    // untouched bytes.
    tampered.back() ^= 1;
    writeBytes("tampered.so", tampered);
    struct Case {
        const char* file;
        const char* logLine;  // "" when the module starts
    };
    for (const Case& c : {Case{"signed.so", ""},
                          Case{"foreign.so", "[StepLoader] the module foreign.so has a wrong signature; it is not started"},
                          Case{"tampered.so", "[StepLoader] the module tampered.so has a wrong signature; it is not started"},
                          Case{"bare.so", "[StepLoader] the module bare.so has no signature; it is not started"},
                          Case{"renamed.so", "[StepLoader] the module renamed.so is signed as the module signed, not "
                                             "renamed; it is not started"}}) {
        SCOPED_TRACE(c.file);
        Calls calls;
        loader().addLoad(c.file, calls.callback("so"), true, StepLoader::TYPE_MODULE);
        ASSERT_TRUE(waitForCalls(calls, 1));
        const auto root = calls.results[0].as<platform::DisplayObject>();
        ASSERT_TRUE(root);
        if (*c.logLine == 0) {
            EXPECT_EQ(root->name(), "moduleRoot");
        } else {
            EXPECT_NE(root->name(), "moduleRoot");  // the shared empty placeholder
            EXPECT_TRUE(log().contains(c.logLine));
        }
    }
    // Without a trusted key nothing fetched starts.
    write("main.conf", "<root><documentsUrl>x</documentsUrl></root>");
    // The module started earlier is still pooled and would be handed out again without a new
    // check, so it has to go before the changed main.conf can matter.
    loader().deleteRes("signed.so");
    Calls calls;
    loader().addLoad("signed.so", calls.callback("so"), false, StepLoader::TYPE_MODULE);
    ASSERT_TRUE(waitForCalls(calls, 1));
    EXPECT_NE(calls.results[0].as<platform::DisplayObject>()->name(), "moduleRoot");
    EXPECT_TRUE(log().contains("[StepLoader] the module signed.so cannot be trusted: the packaged main.conf has no "
                               "valid publicKey; it is not started"));
}

TEST_F(StepLoaderTest, EmptyFilesGiveNullForEveryTypeAndAreNotPooled) {
    write("empty", "");
    // One address can serve for the six types only because null is not pooled; otherwise the later
    // types would be answered with the first result. Even "string" gives null here, not an empty
    // string.
    for (const char* type : {"bitmap", "so", "string", "xml", "json", "bin"}) {
        SCOPED_TRACE(type);
        Calls calls;
        loader().addLoad("empty", calls.callback("c"), true, type);
        ASSERT_TRUE(waitForCalls(calls, 1));
        EXPECT_TRUE(calls.results[0].isNull());
        EXPECT_TRUE(loader().getResByUrl("empty").isNull());
    }
}

TEST_F(StepLoaderTest, ReportsUnparsableTextInFourLines) {
    write("bad.xml", "<a><b></a>");
    write("bad.json", "{oops");
    Calls calls;
    loader().addLoad("bad.xml", calls.callback("xml"), true, "xml");
    loader().addLoad("bad.json", calls.callback("json"), true, "json");
    ASSERT_TRUE(waitForCalls(calls, 2));
    EXPECT_TRUE(calls.results[0].isNull() && calls.results[1].isNull());
    for (const char* first : {"[StepLoader] 格式化xml失败，错误信息如下＝＝＝＝＝＝＝＝＝＝",
                              "[StepLoader] 格式化json失败，错误信息如下＝＝＝＝＝＝＝＝＝＝"}) {
        auto& lines = log().lines();
        auto at = std::find(lines.begin(), lines.end(), first);
        ASSERT_NE(at, lines.end()) << first;
        // The length is checked first so that at + 2 stays inside the log. The second heading is
        // the third line of the report, with one line between the two headings.
        ASSERT_GE(lines.end() - at, 4);
        EXPECT_EQ(*(at + 2), "＝＝＝＝＝＝＝＝＝＝数据源如下＝＝＝＝＝＝＝＝＝＝");
    }
    EXPECT_TRUE(log().contains("<a><b></a>"));
    EXPECT_TRUE(loader().getResByUrl("bad.xml").isNull());
}

TEST_F(StepLoaderTest, UndecodableContentGetsTheSharedPlaceholder) {
    write("not-an-image.png", "plain text");
    write("not-a-module.so", "plain text");
    Calls calls;
    loader().addLoad("not-an-image.png", calls.callback("bitmap"));
    ASSERT_TRUE(waitForCalls(calls, 1));
    // The module is requested only after the picture has answered, which fixes results[0] as the
    // picture and results[1] as the module.
    loader().addLoad("not-a-module.so", calls.callback("so"), true, StepLoader::TYPE_MODULE);
    ASSERT_TRUE(waitForCalls(calls, 2));
    EXPECT_TRUE(log().contains("【StepLoader】不支持的资源类型： bitmap"));
    EXPECT_TRUE(log().contains("【StepLoader】不支持的资源类型： so"));

    auto black = calls.results[0].as<platform::Bitmap>();
    ASSERT_TRUE(black);
    EXPECT_EQ(black->bitmapData()->width(), 512);
    EXPECT_EQ(black->bitmapData()->height(), 512);
    EXPECT_EQ(black->bitmapData()->getPixel32(100, 300), 0xFF000000u);
    EXPECT_TRUE(calls.results[1].as<platform::DisplayContainer>());
    EXPECT_EQ(loader().getResByUrl("not-an-image.png"), calls.results[0]);  // pooled

    // Two kinds of result meet in the pool: pictures of the loader's own, which deleteRes
    // releases, and the shared placeholder, which other failed addresses may be using.
    loader().deleteRes("not-an-image.png");  // never releases the shared picture
    EXPECT_FALSE(black->bitmapData()->released());
}

TEST_F(StepLoaderTest, DeleteResReleasesThePictureAndTheNextRequestFetchesAgain) {
    writeBytes("p.png", pngOf(4, 4, 0xFFFF0000));
    Calls calls;
    loader().addLoad("p.png", calls.callback("first"));
    ASSERT_TRUE(waitForCalls(calls, 1));
    // This pointer keeps the bitmap object alive after the pool has dropped it, so that its
    // released state can still be asked.
    auto first = calls.results[0].as<platform::Bitmap>();
    ASSERT_TRUE(first);

    loader().deleteRes("p.png");
    EXPECT_TRUE(first->bitmapData()->released());
    EXPECT_TRUE(loader().getResByUrl("p.png").isNull());

    loader().addLoad("p.png", calls.callback("second"));
    EXPECT_EQ(calls.order.size(), 1u);  // not from the pool: later
    ASSERT_TRUE(waitForCalls(calls, 2));
    auto second = calls.results[1].as<platform::Bitmap>();
    ASSERT_TRUE(second);
    EXPECT_NE(second, first);
    EXPECT_EQ(second->bitmapData()->getPixel32(0, 0), 0xFFFF0000u);
}

TEST_F(StepLoaderTest, PicturesInUseStayWithinTheLoadersBudget) {
    // The limit for one picture keeps its default and the total is set to 250 pixels. Each picture
    // has 10 * 10 = 100, so two fit with 200.
    platform::testing::ScopedPictureBudget budget(platform::PictureBudget().picturePixels, 250);
    for (const char* name : {"a.png", "b.png", "c.png"}) writeBytes(name, pngOf(10, 10, 0xFF00FF00));
    Calls calls;
    for (const char* name : {"a.png", "b.png", "c.png"}) loader().addLoad(name, calls.callback(name));
    ASSERT_TRUE(waitForCalls(calls, 3));
    std::map<std::string, std::shared_ptr<platform::Bitmap>> got;
    for (std::size_t i = 0; i < 3; ++i) got[calls.order[i]] = calls.results[i].as<platform::Bitmap>();
    EXPECT_EQ(got["a.png"]->bitmapData()->width(), 10);
    EXPECT_EQ(got["b.png"]->bitmapData()->width(), 10);
    // The third would make 300 pixels: refused by name, it gets the placeholder.
    EXPECT_TRUE(loader().getResByUrl("c.png") == Value(got["c.png"]));
    EXPECT_EQ(got["c.png"]->bitmapData()->width(), 512);
    EXPECT_TRUE(log().contains("[StepLoader] c.png is refused: its 10 x 10 pixels do not fit beside the 200 pixels"));

    // Released pictures give their room back.
    loader().deleteRes("a.png");
    // The placeholder was pooled under c.png, so without this call the next request would get it
    // again. With a.png gone, 100 pixels are in use and c.png makes 200, within the 250.
    loader().deleteRes("c.png");
    loader().addLoad("c.png", calls.callback("again"));
    ASSERT_TRUE(waitForCalls(calls, 4));
    EXPECT_EQ(calls.results[3].as<platform::Bitmap>()->bitmapData()->width(), 10);
}

TEST_F(StepLoaderTest, OnlyTheFirstRequestDecidesTypeAndPooling) {
    write("a.txt", "text");
    Calls calls;
    loader().addLoad("a.txt", calls.callback("string"), false, StepLoader::TYPE_STRING);
    // This request joins the waiting one, so its type and its wish for pooling are ignored: both
    // callbacks get a string, and nothing is pooled.
    loader().addLoad("a.txt", calls.callback("bin"), true, StepLoader::TYPE_BIN);
    ASSERT_TRUE(waitForCalls(calls, 2));
    EXPECT_TRUE(calls.results[0].isString() && calls.results[1].isString());
    EXPECT_TRUE(loader().getResByUrl("a.txt").isNull());
}

TEST_F(StepLoaderTest, RunsTheAllDoneHookOnce) {
    write("a.txt", "a");
    write("b.txt", "b");
    int hooks = 0;
    loader().onAllComplate([&] { ++hooks; });
    Calls calls;
    loader().addLoad("a.txt", calls.callback("a"), true, "string");
    ASSERT_TRUE(waitForCalls(calls, 1));
    ASSERT_TRUE(waitIdle());
    EXPECT_EQ(hooks, 1);
    // A second round of work after the queue was idle shows that the hook was forgotten after its
    // first run.
    loader().addLoad("b.txt", calls.callback("b"), true, "string");
    ASSERT_TRUE(waitForCalls(calls, 2));
    ASSERT_TRUE(waitIdle());
    EXPECT_EQ(hooks, 1);
}

TEST_F(StepLoaderTest, AFailingHookIsLoggedAndCleared) {
    write("a.txt", "a");
    int hooks = 0;
    loader().onAllComplate([&] {
        ++hooks;
        throw std::runtime_error("hook broke");
    });
    Calls calls;
    loader().addLoad("a.txt", calls.callback("a"), true, "string");
    ASSERT_TRUE(waitForCalls(calls, 1));
    // This request is answered from the pool and finishes the work again, so a hook that stayed in
    // place after throwing would run a second time.
    loader().addLoad("a.txt", calls.callback("b"), true, "string");
    EXPECT_EQ(hooks, 1);
    EXPECT_TRUE(log().contains("[StepLoader] 尝试呼叫结束函数失败 hook broke"));
}

TEST_F(StepLoaderTest, GivesNullToEveryWaiterOfAMissingFile) {
    Calls calls;
    loader().addLoad("missing.png", calls.callback("first"));
    // A request without a callback may join the waiters; it is passed over, so two calls are
    // expected from three requests.
    loader().addLoad("missing.png", Value());
    loader().addLoad("missing.png", calls.callback("third"));
    ASSERT_TRUE(waitForCalls(calls, 2));
    EXPECT_EQ(calls.order, (std::vector<std::string>{"third", "first"}));
    EXPECT_TRUE(calls.results[0].isNull() && calls.results[1].isNull());
    EXPECT_TRUE(log().contains("[StepLoader]资源missing.png未找到。"));
    EXPECT_TRUE(loader().getResByUrl("missing.png").isNull());
}

TEST_F(StepLoaderTest, GivesNullOnAnHttpFailureAndGoesOn) {
    platform::testing::HttpTestServer server;
    server.serveStatus("/gone", 404);
    server.serve("/next", std::string("next"));
    Calls calls;
    loader().addLoad(server.url("/gone"), calls.callback("gone"), true, "string");
    loader().addLoad(server.url("/next"), calls.callback("next"), true, "string");
    ASSERT_TRUE(waitForCalls(calls, 2));
    // The two addresses may finish in either order, so the results are looked up by name.
    std::map<std::string, Value> byName{{calls.order[0], calls.results[0]}, {calls.order[1], calls.results[1]}};
    EXPECT_TRUE(byName["gone"].isNull());
    EXPECT_EQ(byName["next"].asString(), "next");
    EXPECT_TRUE(log().contains("[StepLoader]资源" + server.url("/gone") + "未找到。"));
}

TEST_F(StepLoaderTest, RetriesAFailingCallbackOnceWithoutStoppingTheOthers) {
    write("a.txt", "a");
    int flaky = 0, broken = 0;
    Calls calls;
    // Later requests are called first, so this callback, queued first, comes last. Once it is
    // recorded, the two failing ones above it in the order have had their turns.
    loader().addLoad("a.txt", calls.callback("steady"), true, "string");
    loader().addLoad("a.txt", Value([&](const ValueList&) {
        // This one throws at both attempts, which gives the final failure line, while the next
        // throws once and succeeds on the retry. Each is therefore called twice.
        if (++broken > 0) throw std::runtime_error("always");
    }), true, "string");
    loader().addLoad("a.txt", Value([&](const ValueList& args) {
        if (++flaky == 1) throw std::runtime_error("once");
        EXPECT_EQ(args.at(0).asString(), "a");
    }), true, "string");
    ASSERT_TRUE(waitForCalls(calls, 1));
    EXPECT_EQ(flaky, 2);
    EXPECT_EQ(broken, 2);
    EXPECT_TRUE(log().contains("资源加载回叫失败，尝试其他呼叫方式 once"));
    EXPECT_TRUE(log().contains("资源加载回叫失败 always"));
}

TEST_F(StepLoaderTest, LogsAFailingCallbackOfAMissingFile) {
    loader().addLoad("missing.txt", Value([](const ValueList&) { throw std::runtime_error("no"); }));
    ASSERT_TRUE(waitFor([&] { return log().contains("未找到。回叫空失败 no"); }));
    const auto& lines = log().lines();
    // std::count compares whole lines, so the longer line that also names the callback's failure
    // does not match. It takes the place of the plain line instead of following it.
    EXPECT_EQ(std::count(lines.begin(), lines.end(), "[StepLoader]资源missing.txt未找到。"), 0);
}

TEST_F(StepLoaderTest, ACallbackMayAskAgainForTheAddressJustFinished) {
    write("a.txt", "a");
    Calls calls;
    Value inner = calls.callback("inner");
    loader().addLoad("a.txt", Value([&](const ValueList&) {
        calls.order.push_back("outer");
        // An empty result is added by hand to keep results in step with order, so that results[1]
        // belongs to "inner".
        calls.results.emplace_back();
        loader().addLoad("a.txt", inner, true, "string");  // pooled by now
    }), true, "string");
    ASSERT_TRUE(waitForCalls(calls, 2));
    EXPECT_EQ(calls.order, (std::vector<std::string>{"outer", "inner"}));
    EXPECT_EQ(calls.results[1].asString(), "a");
}

TEST_F(StepLoaderTest, ReportsTheHostKind) {
    EXPECT_EQ(StepLoader::os(), "Win");  // every system that is not a Mac
    EXPECT_TRUE(StepLoader::isDesktop());
}

}  // namespace
}  // namespace halvern::net::testing
