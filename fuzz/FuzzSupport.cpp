#include "fuzz/FuzzSupport.h"

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <mutex>

#include <glib.h>

#include "platform/core/Log.h"
#include "platform/display/Renderer.h"
#include "platform/display/TextField.h"
#include "platform/gfx/PixelBuffer.h"
#include "platform/core/LogSink.h"

namespace fuzzing {
namespace {

class SilentLogSink : public platform::LogSink {
public:
    void write(std::string_view) override {}
};

// GLib's own fatal path stops with SIGTRAP, which libFuzzer does not catch: abort instead,
// so that the run keeps the input and prints the stack.
void abortOnCritical(const gchar* domain, GLogLevelFlags level, const gchar* message, gpointer) {
    if (level & (G_LOG_LEVEL_CRITICAL | G_LOG_LEVEL_ERROR)) {
        std::fprintf(stderr, "GLib critical (%s): %s\n", domain ? domain : "", message);
        std::abort();
    }
    g_log_default_handler(domain, level, message, nullptr);
}

}  // namespace

void setUpProcess() {
    static std::once_flag once;
    std::call_once(once, [] {
        // A debugging run can keep the log: FUZZ_LOG=1.
        if (!std::getenv("FUZZ_LOG")) platform::Log::setSink(std::make_shared<SilentLogSink>());
        for (const char* name : {"http_proxy", "https_proxy", "HTTPS_PROXY", "ALL_PROXY", "all_proxy"})
            setenv(name, "http://127.0.0.1:9", 1);
        setenv("no_proxy", "127.0.0.1", 1);
        setenv("NO_PROXY", "127.0.0.1", 1);
        g_log_set_default_handler(abortOnCritical, nullptr);
    });
}

// fontconfig keeps its configuration for the life of the process, made on first use and
// never freed; LeakSanitizer sees it at exit. Nothing of ours is hidden by this.
extern "C" const char* __lsan_default_suppressions() { return "leak:libfontconfig.so\n"; }

void warmUpText() {
    setUpProcess();
    platform::TextField field;
    field.setHtmlText("<b>warm</b> up \xE6\x96\x87\xE5\xAD\x97");
    field.setWidth(100);
    field.setHeight(40);
    (void)field.textWidth();
    platform::PixelBuffer target(100, 40);
    platform::Renderer().render(field, target);
}

void fail(std::string_view what) {
    std::fprintf(stderr, "fuzz invariant broken: %.*s\n", int(what.size()), what.data());
    std::abort();
}

}  // namespace fuzzing
