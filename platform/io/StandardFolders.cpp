/*
 * Keeps two optional process-wide paths and hands out Directory objects for them, falling back to
 * a default when one is not set. Getters, setters and the reset share one mutex. A Directory holds
 * its own path, so one obtained earlier does not follow a later change.
 */
#include "platform/io/StandardFolders.h"

#include <pwd.h>
#include <unistd.h>

#include <cstdlib>
#include <mutex>
#include <optional>
#include <system_error>

namespace platform {
namespace {

// Read from extension threads too, so the chosen paths sit behind a lock.
struct Chosen {
    std::mutex mutex;
    std::optional<std::filesystem::path> application;
    std::optional<std::filesystem::path> documents;
};

Chosen& chosen() {
    // Built on first use, so static initialisers elsewhere may already call in.
    static Chosen instance;
    return instance;
}

// Works on the text of the path: it need not exist, and symbolic links stay unresolved. If the
// absolute form cannot be found, the path is only normalised.
std::filesystem::path madeAbsolute(const std::filesystem::path& path) {
    std::error_code error;
    auto result = std::filesystem::absolute(path, error);
    return (error ? path : result).lexically_normal();
}

// A variable that is unset, empty or relative does not count (XDG says to ignore it).
std::optional<std::filesystem::path> absoluteFromEnvironment(const char* name) {
    const char* value = std::getenv(name);
    if (!value || !*value) return std::nullopt;
    std::filesystem::path path(value);
    if (!path.is_absolute()) return std::nullopt;
    return path;
}

// Tries HOME, then the user database, then the temporary folder.
std::filesystem::path homeFolder() {
    if (auto home = absoluteFromEnvironment("HOME")) return *home;
    if (const passwd* user = ::getpwuid(::getuid()); user && user->pw_dir && *user->pw_dir)
        return user->pw_dir;
    return std::filesystem::temp_directory_path();
}

}  // namespace

std::filesystem::path StandardFolders::defaultApplicationPath() {
    std::error_code error;
    auto executable = std::filesystem::read_symlink("/proc/self/exe", error);
    if (error) return madeAbsolute(std::filesystem::current_path(error));
    return executable.parent_path();
}

std::filesystem::path StandardFolders::defaultDocumentsPath() {
    auto dataHome = absoluteFromEnvironment("XDG_DATA_HOME");
    return madeAbsolute((dataHome ? *dataHome : homeFolder() / ".local" / "share") / "vemo");
}

Directory StandardFolders::applicationDirectory() {
    std::lock_guard lock(chosen().mutex);
    // The default is worked out under the lock even when a path is set, so the default functions
    // must never take this mutex: it is not recursive.
    return Directory::readOnly(chosen().application.value_or(defaultApplicationPath()));
}

Directory StandardFolders::documentsDirectory() {
    std::lock_guard lock(chosen().mutex);
    return Directory::writable(chosen().documents.value_or(defaultDocumentsPath()));
}

void StandardFolders::setApplicationDirectory(const std::filesystem::path& path) {
    // Resolved now, so a later change of working directory does not move the folder.
    auto resolved = madeAbsolute(path);
    std::lock_guard lock(chosen().mutex);
    chosen().application = std::move(resolved);
}

void StandardFolders::setDocumentsDirectory(const std::filesystem::path& path) {
    auto resolved = madeAbsolute(path);
    std::lock_guard lock(chosen().mutex);
    chosen().documents = std::move(resolved);
}

void StandardFolders::useDefaults() {
    std::lock_guard lock(chosen().mutex);
    chosen().application.reset();
    chosen().documents.reset();
}

}  // namespace platform
