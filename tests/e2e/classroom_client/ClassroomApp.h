#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "platform/io/Signature.h"

namespace classroom_e2e {

extern const std::vector<std::string> allPlugins;

// The application directory of a classroom device for vemo: the packaged main.conf with the
// given classroom settings (XML elements), an install archive carrying the classroom client,
// its screen files, the plug-ins (signed with `keys`, or not) and the piano's media, the
// loading screen and the device services. Updates are asked of `updateBase`.
void packageClassroomApp(const std::filesystem::path& app, const std::string& updateBase,
                         const platform::Signature::KeyPair& keys, const std::string& classroomSettings,
                         const std::vector<std::string>& signedPlugins = allPlugins);

}  // namespace classroom_e2e
