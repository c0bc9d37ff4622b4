// vemo-update-server: the update service for development, tests, demos and a classroom LAN.
#include <cstdio>
#include <filesystem>
#include <iostream>
#include <memory>

#include "CommandLine.h"
#include "SignalWaiter.h"
#include "UpdateServer.h"
#include "platform/core/Error.h"
#include "platform/core/FileLogSink.h"
#include "platform/core/Log.h"
#include "platform/core/StopSignals.h"

namespace {

// The default host comes from optionsFrom, while those of --base-path and --connections come from
// ServerOptions; a change to either has to be repeated in this text.
constexpr const char* kUsage = R"(usage: vemo-update-server --root DIR [--host 127.0.0.1] --port N
                          [--tls-cert FILE --tls-key FILE] [--rate BYTES_PER_S] [--base-path /]
                          [--connections N] [--log FILE]

Serves the versions published under DIR (see vemo-publish):
  GET /vado/?v=R[&debug=1]&appid=A    {"code":0,"data":[{"ver":…,"list":[…]},…]}: every version
                                      newer than R, newest first; test versions with debug=1
  GET /vidaroda/<appid>/<ver>/<file>  an update file, from DIR/<appid>/<ver>/<file>
  GET /download/<file>                a repair download (VEMO.so, VEMO.so.sig), from DIR/download/
  GET /demo/down/<file>               an installer download, from DIR/demo/down/
Versions published while the server runs are offered at once. Every other path answers 404.

  --host ADDRESS      address to listen on (default 127.0.0.1; 0.0.0.0 for a LAN)
  --port N            port to listen on; 0 picks a free one (printed at start)
  --tls-cert FILE     serve HTTPS with this PEM certificate (chain)...
  --tls-key FILE      ...and this unencrypted PEM private key
  --rate BYTES_PER_S  send each file body at most this fast (shows progress on loopback)
  --base-path PATH    serve the query at PATHvado/ and the update files under PATHvidaroda/
                      (default /; for example /api/update/)
  --connections N     connections served at the same time (default 1024); more wait their
                      turn. Each download in progress holds one; a request must arrive whole
                      within 10 s, and a client that takes nothing for 10 s is dropped.
  --log FILE          append the request log to FILE instead of standard error
Each request is logged as one line: method, path with query, status. SIGTERM, SIGINT or
SIGHUP stops the server; a second signal ends it at once.
)";

// Checks the command line and throws on the first problem. main calls it in its first try block,
// so all such errors end with exit code 2 and the hint at --help.
update_server::ServerOptions optionsFrom(const update_server::CommandLine& line) {
    if (!line.positional().empty()) throw platform::Error("unexpected argument \"" + line.positional().front() + "\"");
    update_server::ServerOptions options;
    options.root = line.required("root");
    // A mistyped root would serve nothing but 404s, and look like a service with no versions.
    if (std::error_code ignored; !std::filesystem::is_directory(options.root, ignored))
        throw platform::Error("--root " + options.root.string() + " is not a folder (vemo-publish makes one)");
    options.host = line.value("host").value_or("127.0.0.1");
    const auto port = line.number("port", 0, 65535);
    // Only a missing option is refused: port 0 is a valid request for a free port.
    if (!port) throw platform::Error("--port is required");
    options.port = static_cast<int>(*port);
    options.tlsCertificate = line.value("tls-cert").value_or("");
    options.tlsPrivateKey = line.value("tls-key").value_or("");
    // 0 stands for "no --rate given". It cannot be mistaken for a user's value, because the
    // accepted range starts at 1.
    options.bytesPerSecond = static_cast<std::uint64_t>(line.number("rate", 1, 1'000'000'000).value_or(0));
    // Passing the current value as the fallback keeps the default that ServerOptions sets.
    options.basePath = line.value("base-path").value_or(options.basePath);
    if (const auto connections = line.number("connections", 1, 100'000))
        options.maxConnections = static_cast<std::size_t>(*connections);
    return options;
}

// Blocks in run() until the server ends. A stop through the signal callback leads to a normal
// return and exit code 0, while a false result from run() becomes an Error and exit code 1.
int serve(const update_server::ServerOptions& options) {
    // Declared before the signal waiter, whose callback holds a reference to it: locals are
    // destroyed in reverse order, so the waiter goes first.
    update_server::UpdateServer server(options);
    // Before the server's threads start in run(), so that they inherit the blocked signals.
    update_server::SignalWaiter signals([&server](int signal) {
        std::printf("vemo-update-server: stopping on %s\n", platform::StopSignals::name(signal).c_str());
        // Standard output is fully buffered when it is a pipe or a file, so without the flush a
        // program watching this one would see the line late.
        std::fflush(stdout);
        server.stop();
    });
    // Binding comes before the message because only bind() knows the real port: with --port 0 the
    // line shows the number that was picked.
    const int port = server.bind();
    const char* scheme = server.usesTls() ? "https" : "http";
    std::printf("vemo-update-server: serving %s on %s://%s:%d/ (query %s://%s:%d%svado/)\n",
                std::filesystem::absolute(options.root).c_str(), scheme, options.host.c_str(), port, scheme,
                options.host.c_str(), port, options.basePath.c_str());
    std::fflush(stdout);
    if (!server.run()) throw platform::Error("the server stopped listening");
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    // Before anything can start a thread, so that only the signal waiter takes them.
    platform::StopSignals::block();
    // Lives outside the first try block because the second one uses it. The two blocks keep the
    // exit codes apart: 2 for a wrong command line, 1 for a server that fails.
    update_server::ServerOptions options;
    try {
        const update_server::CommandLine line(update_server::CommandLine::fromMain(argc, argv),
                                              {{"root", "host", "port", "tls-cert", "tls-key", "rate", "base-path", "connections", "log"}, {}});
        // Asked before optionsFrom, which would otherwise complain that --root and --port are
        // missing.
        if (line.flag("help")) {
            std::cout << kUsage;
            return 0;
        }
        options = optionsFrom(line);
        // Set only after the options have passed, so a mistyped command line does not touch the
        // log file, and before serve(), so that the server's first messages go there already.
        if (const auto log = line.value("log")) platform::Log::setSink(std::make_shared<platform::FileLogSink>(*log));
    } catch (const platform::Error& error) {
        std::cerr << "vemo-update-server: " << error.what() << "\n(--help shows the usage)\n";
        return 2;
    }
    try {
        return serve(options);
    } catch (const platform::Error& error) {
        std::cerr << "vemo-update-server: " << error.what() << "\n";
        return 1;
    }
}
