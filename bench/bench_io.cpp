// Extraction of a 500-file, ~50 MB archive: our zip reader with atomic writes against the
// unzip program on the same archive, in one run, with the ratio printed at the end.
#include <benchmark/benchmark.h>
#include <spawn.h>
#include <sys/wait.h>
#include <zip.h>

#include <cstdio>
#include <filesystem>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "platform/core/Error.h"
#include "platform/io/ZipReader.h"

#include "RatioReporter.h"

extern char** environ;

namespace {

namespace fs = std::filesystem;

const fs::path benchFolder = fs::temp_directory_path() / "vemo-bench-io";
const fs::path archivePath = benchFolder / "archive-500.zip";
constexpr int fileCount = 500;

std::string textFile(std::mt19937& random, std::size_t size) {
    static const char* const words[] = {"lesson ", "凸透镜 ", "protractor ", "piano ", "teacher ", "学生 ",
                                        "<HxButton x='40'/>\n", "angle ", "0x1F ", "light\n"};
    std::string text;
    text.reserve(size + 32);
    while (text.size() < size) text += words[random() % std::size(words)];
    return text;
}

std::string randomFile(std::mt19937& random, std::size_t size) {
    std::string bytes(size, '\0');
    for (char& b : bytes) b = static_cast<char>(random());
    return bytes;
}

// Built once and kept in the temporary folder; a half-built archive never takes its place.
void buildArchiveOnce() {
    if (fs::exists(archivePath)) return;
    fs::create_directories(benchFolder);
    const fs::path partial = benchFolder / "archive-500.zip.partial";
    int code = 0;
    zip_t* archive = zip_open(partial.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &code);
    if (!archive) throw platform::Error("cannot create " + partial.string());
    std::mt19937 random(500);
    std::vector<std::string> contents(fileCount);  // libzip reads the buffers when closing
    for (int i = 0; i < fileCount; ++i) {
        const std::size_t size = 50'000 + random() % 100'000;
        contents[i] = i % 2 ? randomFile(random, size) : textFile(random, size);
        const std::string name = "VEMO/part" + std::to_string(i % 10) + "/file" + std::to_string(i) + (i % 2 ? ".bin" : ".txt");
        zip_source_t* source = zip_source_buffer(archive, contents[i].data(), contents[i].size(), 0);
        if (zip_file_add(archive, name.c_str(), source, ZIP_FL_ENC_UTF_8) < 0)
            throw platform::Error(std::string("cannot add to archive: ") + zip_strerror(archive));
    }
    if (zip_close(archive) != 0) throw platform::Error("cannot write " + partial.string());
    fs::rename(partial, archivePath);
}

void runUnzip(const fs::path& target) {
    const std::string archive = archivePath.string(), folder = target.string();
    std::vector<char*> argv = {const_cast<char*>("unzip"), const_cast<char*>("-o"), const_cast<char*>("-q"),
                               const_cast<char*>(archive.c_str()), const_cast<char*>("-d"),
                               const_cast<char*>(folder.c_str()), nullptr};
    pid_t child = 0;
    if (posix_spawnp(&child, "unzip", nullptr, nullptr, argv.data(), environ) != 0)
        throw platform::Error("cannot run unzip");
    int status = 0;
    waitpid(child, &status, 0);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) throw platform::Error("unzip failed");
}

template <class Extract>
void extractInto(benchmark::State& state, const char* folderName, Extract extract) {
    const fs::path target = benchFolder / folderName;
    for (auto _ : state) {
        state.PauseTiming();
        fs::remove_all(target);
        fs::create_directories(target);
        state.ResumeTiming();
        extract(target);
    }
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(fs::file_size(archivePath)));
    fs::remove_all(target);
}

void BM_ExtractOurs(benchmark::State& state) {
    extractInto(state, "out-ours", [](const fs::path& target) {
        const auto reader = platform::ZipReader::openFile(archivePath);
        benchmark::DoNotOptimize(reader.extractAll(target));
    });
}

void BM_ExtractUnzip(benchmark::State& state) {
    extractInto(state, "out-unzip", runUnzip);
}

BENCHMARK(BM_ExtractOurs)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);
BENCHMARK(BM_ExtractUnzip)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);


}  // namespace

int main(int argc, char** argv) {
    buildArchiveOnce();
    RatioReporter reporter;
    if (!runBenchmarks(argc, argv, reporter)) return 1;
    reporter.printRatio("extract ours/unzip", "BM_ExtractOurs", "BM_ExtractUnzip");
    return 0;
}
