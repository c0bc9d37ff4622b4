/*
 * Keeps one device name across runs: load() returns the stored name if it is still usable, and
 * otherwise makes one and tries to store it.
 */
#include "apps/classroom/DeviceIdentity.h"

#include <algorithm>
#include <exception>
#include <random>

#include "apps/classroom/PlainName.h"
#include "platform/core/Log.h"
#include "platform/io/Directory.h"

namespace classroom {

std::string DeviceIdentity::load(const platform::Directory& documents) {
    if (auto kept = documents.readText(fileName)) {
        // The file ends in the line break written below, which isDeviceName() would refuse.
        kept->erase(std::remove_if(kept->begin(), kept->end(), [](char c) { return c == '\n' || c == '\r'; }),
                    kept->end());
        if (isDeviceName(*kept)) return *kept;
        platform::trace(std::string("classroom: ") + fileName + " holds no usable name; making a new one");
    }
    const std::string name = made();
    try {
        documents.writeText(fileName, name + "\n");
    } catch (const std::exception& error) {
        // A failed write does not stop the run, but the next start finds no such name and makes
        // another.
        platform::trace(std::string("classroom: the device name is not kept (") + error.what() +
                        "); this run uses " + name);
    }
    return name;
}

// Five characters and sixteen digits make 21, all of them allowed by isDeviceName().
std::string DeviceIdentity::made() {
    static const char digits[] = "0123456789abcdef";
    std::random_device random;
    std::string name = "vemo-";
    for (int i = 0; i < 16; ++i) name += digits[random() % 16];
    return name;
}

bool DeviceIdentity::isDeviceName(std::string_view name) { return isPlainName(name); }

}  // namespace classroom
