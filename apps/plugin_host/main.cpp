// plugin-host: loads a teaching plug-in from its module file and hosts it as the main
// client would: one copy in a role, or a teacher's and a student's copy with the blobs
// relayed between them; optionally plays a timed script on the manual clock.
#include <iostream>

#include "HostConfig.h"
#include "HostScript.h"
#include "PluginHost.h"
#include "platform/core/Error.h"
#include "platform/core/StopSignals.h"
#include "platform/host/ProgramOptions.h"
#include "platform/host/ProgramRunner.h"

int main(int argc, char** argv) {
    // Before anything can start a thread: the stop signals are read on the loop.
    platform::StopSignals::block();
    platform::ProgramOptions options("plugin-host");
    plugin_host::HostConfig::declareOptions(options);
    options.parseOrExit(argc, argv);
    std::string error;
    const auto config = plugin_host::HostConfig::fromOptions(options, error);
    if (!config) {
        std::cerr << "plugin-host: " << error << "\n" << options.usage();
        return 2;
    }
    std::optional<platform::InputScript> script;
    try {
        if (config->scriptFile) script = plugin_host::HostScript::load(*config->scriptFile);
    } catch (const platform::Error& e) {
        std::cerr << "plugin-host: " << e.what() << "\n";
        return 2;
    }
    try {
        // Installs the --log file for the whole run; the host runs the loop itself.
        platform::ProgramRunner logging(options);
        plugin_host::PluginHost host(options, *config, std::move(script));
        return host.run();
    } catch (const platform::Error& e) {
        std::cerr << "plugin-host: " << e.what() << "\n";
        return 1;
    }
}
