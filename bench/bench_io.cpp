// Applying an archive of 500 files (~50 MB) the way the launcher does (ArchiveUnpackerJob:
// streamed, checked whole, durable, on a worker), against unzip on the same archive, in one
// run with the ratios printed at the end: over existing files against `unzip -o` followed
// by an fsync of every file and folder, and into a fresh folder against plain unzip. Also
// the memory peak of vemo installing a zip bomb (a 1 MB archive holding 1 GiB of zeros).
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <zip.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <optional>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "launcher/ArchiveUnpackerJob.h"
#include "platform/core/Error.h"
#include "platform/core/EventLoop.h"
#include "platform/io/AtomicFile.h"

#include "RatioReporter.h"

// POSIX leaves it to the program to declare this. spawn() passes it on so that the children get
// this process's environment.
extern char** environ;

namespace {

namespace fs = std::filesystem;

// These paths are built at start-up in the order they stand here, so benchFolder must stay above
// the two that use it.
const fs::path benchFolder = fs::temp_directory_path() / "vemo-bench-io";
const fs::path archivePath = benchFolder / "archive-500.zip";
const fs::path bombPath = benchFolder / "bomb-1g.zip";
constexpr int fileCount = 500;
// The shift is done in 64 bits. zeroSource both announces this size and stops at it.
constexpr std::uint64_t bombBytes = std::uint64_t{1} << 30;

// Adds whole words until the size is reached, so the result may run over by a part of the last
// word. The longest is 19 bytes, at most 18 too many, which the 32 spare bytes hold without a new
// allocation. The repeated words compress well.
std::string textFile(std::mt19937& random, std::size_t size) {
    static const char* const words[] = {"lesson ", "凸透镜 ", "protractor ", "piano ", "teacher ", "学生 ",
                                        "<HxButton x='40'/>\n", "angle ", "0x1F ", "light\n"};
    std::string text;
    text.reserve(size + 32);
    while (text.size() < size) text += words[random() % std::size(words)];
    return text;
}

// Random bytes, which deflate cannot shrink: the counterpart to textFile, so the archive has both
// kinds of content.
std::string randomFile(std::mt19937& random, std::size_t size) {
    std::string bytes(size, '\0');
    for (char& b : bytes) b = static_cast<char>(random());
    return bytes;
}

// Built once and kept in the temporary folder; a half-built archive never takes its place.
void buildArchiveOnce() {
    // An archive already there is used as it is, so a change to the contents below takes effect
    // only after the old file has been deleted.
    if (fs::exists(archivePath)) return;
    fs::create_directories(benchFolder);
    const fs::path partial = benchFolder / "archive-500.zip.partial";
    int code = 0;
    // Truncating drops whatever an interrupted earlier build left under the partial name.
    zip_t* archive = zip_open(partial.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &code);
    if (!archive) throw platform::Error("cannot create " + partial.string());
    // A fixed seed: every build makes the same sizes and contents, so results from different runs
    // can be compared.
    std::mt19937 random(500);
    // Sized once and never grown, so the buffers handed to libzip stay where they are until
    // zip_close has read them.
    std::vector<std::string> contents(fileCount);  // libzip reads the buffers when closing
    for (int i = 0; i < fileCount; ++i) {
        // From 50,000 to 149,999 bytes, about 100,000 on average, so 500 files come to about 50
        // MB.
        const std::size_t size = 50'000 + random() % 100'000;
        contents[i] = i % 2 ? randomFile(random, size) : textFile(random, size);
        // File 37 becomes VEMO/part7/file37.bin. Since i % 10 is odd exactly when i is, the odd
        // folders hold only random files and the even ones only text.
        const std::string name = "VEMO/part" + std::to_string(i % 10) + "/file" + std::to_string(i) + (i % 2 ? ".bin" : ".txt");
        // The last 0 tells libzip not to free the buffer, which belongs to the vector.
        zip_source_t* source = zip_source_buffer(archive, contents[i].data(), contents[i].size(), 0);
        if (zip_file_add(archive, name.c_str(), source, ZIP_FL_ENC_UTF_8) < 0)
            throw platform::Error(std::string("cannot add to archive: ") + zip_strerror(archive));
    }
    if (zip_close(archive) != 0) throw platform::Error("cannot write " + partial.string());
    // Source and target are in the same folder, so the rename puts the finished archive in place
    // in one step.
    fs::rename(partial, archivePath);
}

// Zeros made as libzip asks for them, so that the bomb is built without holding 1 GiB.
zip_int64_t zeroSource(void* state, void* data, zip_uint64_t length, zip_source_cmd_t command) {
    auto& position = *static_cast<std::uint64_t*>(state);
    switch (command) {
        // Starting over at each open lets libzip read the source more than once.
        case ZIP_SOURCE_OPEN: position = 0; return 0;
        case ZIP_SOURCE_READ: {
            // Never more than is left of the 1 GiB. At the end n is 0, which libzip takes as the
            // end of the data.
            const std::uint64_t n = std::min<std::uint64_t>(length, bombBytes - position);
            std::memset(data, 0, n);
            position += n;
            return static_cast<zip_int64_t>(n);
        }
        case ZIP_SOURCE_STAT: {
            auto* stat = static_cast<zip_stat_t*>(data);
            zip_stat_init(stat);
            stat->size = bombBytes;
            // libzip looks only at the fields marked valid, so without this flag the size would
            // count as unknown.
            stat->valid |= ZIP_STAT_SIZE;
            return sizeof(zip_stat_t);
        }
        // libzip expects two ints here, its own error code and the system's. Both are zero, since
        // making zeros cannot fail.
        case ZIP_SOURCE_ERROR: std::memset(data, 0, 2 * sizeof(int)); return 2 * sizeof(int);
        case ZIP_SOURCE_SUPPORTS:
            return zip_source_make_command_bitmap(ZIP_SOURCE_OPEN, ZIP_SOURCE_READ, ZIP_SOURCE_CLOSE, ZIP_SOURCE_STAT,
                                                  ZIP_SOURCE_ERROR, ZIP_SOURCE_FREE, -1);
        // Close and free end up here: the state is a static variable, so there is nothing to
        // release.
        default: return 0;
    }
}

void buildBombOnce() {
    // Does not create benchFolder itself, so buildArchiveOnce has to run first, as it does in
    // main.
    if (fs::exists(bombPath)) return;
    const fs::path partial = bombPath.string() + ".partial";
    int code = 0;
    zip_t* archive = zip_open(partial.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &code);
    if (!archive) throw platform::Error("cannot create " + partial.string());
    static std::uint64_t position = 0;
    zip_source_t* zeros = zip_source_function(archive, zeroSource, &position);
    const zip_int64_t index = zip_file_add(archive, "VEMO/lessons/zeros.dat", zeros, ZIP_FL_ENC_UTF_8);
    if (index < 0) throw platform::Error(std::string("cannot add to bomb: ") + zip_strerror(archive));
    // The strongest deflate level. Deflate shrinks at best about 1000 to 1, which is how 1 GiB of
    // zeros ends up near 1 MB.
    zip_set_file_compression(archive, static_cast<zip_uint64_t>(index), ZIP_CM_DEFLATE, 9);
    if (zip_close(archive) != 0) throw platform::Error("cannot write " + partial.string());
    fs::rename(partial, bombPath);
}

// Starts a program with an argument vector; the caller waits for it.
pid_t spawn(const std::vector<std::string>& arguments) {
    std::vector<char*> argv;
    // The pointers lead into the caller's strings, which live until the call returns. The cast
    // only fits the old C signature: posix_spawnp does not change the arguments.
    for (const auto& a : arguments) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    pid_t child = 0;
    if (posix_spawnp(&child, argv[0], nullptr, nullptr, argv.data(), environ) != 0)
        throw platform::Error("cannot run " + arguments[0]);
    return child;
}

// Uses wait4 because it also returns the resource usage of this very child, which the bomb
// benchmark needs for its memory peak. With mustSucceed, an end by signal counts as a failure just
// like a nonzero exit code.
rusage waitFor(pid_t child, bool mustSucceed) {
    int status = 0;
    rusage usage{};
    wait4(child, &status, 0, &usage);
    if (mustSucceed && (!WIFEXITED(status) || WEXITSTATUS(status) != 0)) throw platform::Error("child failed");
    return usage;
}

void runUnzip(const fs::path& target) {
    // Without -o, unzip would stop to ask before replacing a file, and the runs over existing
    // files would hang.
    waitFor(spawn({"unzip", "-o", "-q", archivePath.string(), "-d", target.string()}), true);
}

// What a careful `unzip` user does to make the files durable.
void fsyncTree(const fs::path& folder) {
    auto sync = [](const fs::path& path, int flags) {
        const int fd = ::open(path.c_str(), flags | O_CLOEXEC);
        if (fd < 0) throw platform::Error("cannot open " + path.string());
        ::fsync(fd);
        ::close(fd);
    };
    // Folders are synced as well as files, because a new file's name is stored in its folder. The
    // iterator does not visit the starting folder, so that one follows separately.
    for (const auto& entry : fs::recursive_directory_iterator(folder))
        sync(entry.path(), entry.is_directory() ? O_RDONLY | O_DIRECTORY : O_RDONLY);
    sync(folder, O_RDONLY | O_DIRECTORY);
}

// The launcher's path: a job on a worker thread, its result posted to the event loop.
void applyAsTheLauncher(const fs::path& archive, const fs::path& target) {
    // Declared before the job, since the callback writes into it and must not outlive it.
    std::optional<launcher::ArchiveUnpacker::Result> result;
    launcher::ArchiveUnpackerJob::Callbacks callbacks;
    callbacks.onDone = [&result](const launcher::ArchiveUnpacker::Result& r) { result = r; };
    launcher::ArchiveUnpackerJob job(archive, target, platform::ZipLimits{}, std::move(callbacks));
    // Running the loop is what lets the posted result arrive. The limit of 600,000 ms is ten
    // minutes; if it passes without a result, the check below throws just as it does for a failed
    // apply.
    platform::EventLoop::get().runUntil([&result] { return result.has_value(); }, 600'000);
    if (!result || !result->ok()) throw platform::Error("apply failed: " + (result ? result->reason : "no result"));
}

void BM_UpdateOverExistingOurs(benchmark::State& state) {
    const fs::path target = benchFolder / "over-ours";
    // Unpacked once outside the timing, so that the first iteration too finds existing files to
    // replace.
    runUnzip(target);
    for (auto _ : state) applyAsTheLauncher(archivePath, target);
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(fs::file_size(archivePath)));
    fs::remove_all(target);
}

void BM_UpdateOverExistingUnzipFsync(benchmark::State& state) {
    const fs::path target = benchFolder / "over-unzip";
    runUnzip(target);
    for (auto _ : state) {
        runUnzip(target);
        fsyncTree(target);
    }
    // The size of the compressed archive, not of the unpacked files, as in the other archive
    // benchmarks, so their bytes per second compare.
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(fs::file_size(archivePath)));
    fs::remove_all(target);
}

// The shared frame of both fresh installs: only the extraction differs, and each starts from an
// empty folder that already exists.
template <class Extract>
void extractFresh(benchmark::State& state, const char* folderName, Extract extract) {
    const fs::path target = benchFolder / folderName;
    for (auto _ : state) {
        state.PauseTiming();
        fs::remove_all(target);
        fs::create_directories(target);
        ::sync();  // the removal's writes must not land in the timed part
        state.ResumeTiming();
        extract(target);
    }
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(fs::file_size(archivePath)));
    fs::remove_all(target);
}

void BM_InstallFreshOurs(benchmark::State& state) {
    extractFresh(state, "fresh-ours", [](const fs::path& target) { applyAsTheLauncher(archivePath, target); });
}

void BM_InstallFreshUnzip(benchmark::State& state) {
    extractFresh(state, "fresh-unzip", runUnzip);
}

// vemo installing the bomb as its install archive, until the launcher logs the outcome;
// the peak resident memory of the process is the figure. Argument: the entry limit in MiB
// (0: the default, which refuses the bomb by its header; 2048: it is streamed to disk).
void BM_VemoInstallsBomb(benchmark::State& state) {
    const fs::path app = benchFolder / "bomb-app", docs = benchFolder / "bomb-docs", log = benchFolder / "bomb.log";
    // Also needed for the copies below: fs::copy_file throws when its target already exists.
    fs::remove_all(app);
    fs::create_directories(app / "extensions");
    // Sets the limits for one entry and for the whole archive alike. 2048 MiB lies above the
    // bomb's 1024 MiB, so neither limit stops it; with 0 the elements are left out and the
    // defaults apply.
    const std::string limit = state.range(0) ? "<unpackEntryLimitMB>" + std::to_string(state.range(0)) +
                                                   "</unpackEntryLimitMB><unpackArchiveLimitMB>" +
                                                   std::to_string(state.range(0)) + "</unpackArchiveLimitMB>"
                                             : "";
    platform::AtomicFile::write(app / "main.conf", "<config><documentsUrl>VEMO</documentsUrl><appid>1</appid><ver>1000</ver>" +
                                                       limit + "</config>");
    fs::copy_file(bombPath, app / "VEMO.zip");
    fs::copy_file(UPGRADE_MODULE, app / "Upgrade.so");
    fs::copy_file(ZDEV_EXTENSION, app / "extensions" / "com.yoln.ZDev.so");
    double peakMiB = 0;
    for (auto _ : state) {
        fs::remove_all(docs);
        // An old log would already hold the line the loop below waits for and would end the wait
        // at once.
        fs::remove(log);
        const pid_t vemo = spawn({VEMO_EXE, "--app-dir", app.string(), "--docs-dir", docs.string(), "--headless",
                                  "--run-for", "120000", "--log", log.string()});
        bool finished = false;
        // 6000 polls of 20 ms make 120 seconds, the same time vemo is given by --run-for.
        for (int i = 0; i < 6000 && !finished; ++i) {
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
            // The log is read again from its start at each poll. While it does not exist yet, the
            // stream yields no lines and the wait goes on.
            std::ifstream in(log);
            for (std::string line; std::getline(in, line);)
                finished = finished || line.find("[Main] install") != std::string::npos;
        }
        ::kill(vemo, SIGTERM);
        // Linux gives ru_maxrss in KiB, so dividing by 1024 makes MiB. The exit status is not
        // checked, because vemo is being ended by a signal.
        peakMiB = static_cast<double>(waitFor(vemo, false).ru_maxrss) / 1024;
        if (!finished) state.SkipWithError("vemo logged no outcome of the install");
    }
    state.counters["peak_MiB"] = peakMiB;
    fs::remove_all(docs);
}

// Real time is used because the work is done on a worker thread or in a child process, which the
// CPU time of the benchmark's own thread would leave out.
BENCHMARK(BM_UpdateOverExistingOurs)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);
BENCHMARK(BM_UpdateOverExistingUnzipFsync)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);
BENCHMARK(BM_InstallFreshOurs)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);
BENCHMARK(BM_InstallFreshUnzip)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);
BENCHMARK(BM_VemoInstallsBomb)->Arg(0)->Arg(2048)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);

}  // namespace

int main(int argc, char** argv) {
    // Both archives are made before any benchmark starts, so building them is in none of the
    // timings. buildArchiveOnce goes first because it creates the folder.
    buildArchiveOnce();
    buildBombOnce();
    RatioReporter reporter;
    if (!runBenchmarks(argc, argv, reporter)) return 1;
    // Below 1 means the launcher's way is faster. The bomb has no ratio: its result is the
    // peak_MiB counter.
    reporter.printRatio("update over existing files, ours/(unzip -o + fsync)", "BM_UpdateOverExistingOurs",
                        "BM_UpdateOverExistingUnzipFsync");
    reporter.printRatio("install into a fresh folder, ours/unzip", "BM_InstallFreshOurs", "BM_InstallFreshUnzip");
    return 0;
}
