#include "launcher/UpdateLimits.h"

#include "platform/io/ConfigFile.h"

namespace launcher {
namespace {

template <class T>
void override(const platform::ConfigFile& conf, const char* setting, T& limit) {
    const std::int32_t value = conf.number(setting);
    if (value > 0) limit = static_cast<T>(value);
}

}  // namespace

UpdateLimits UpdateLimits::from(const platform::ConfigFile& conf) {
    UpdateLimits limits;
    override(conf, "maxReplyBytes", limits.maxReplyBytes);
    override(conf, "maxReplyVersions", limits.maxReplyVersions);
    override(conf, "maxReplyFiles", limits.maxReplyFiles);
    override(conf, "queryTimeoutMs", limits.queryTimeoutMs);
    return limits;
}

}  // namespace launcher
