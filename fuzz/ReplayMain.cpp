/*
 * Feeds saved inputs to the linked LLVMFuzzerTestOneInput, folder by folder in argument order, all
 * in one process, so state a target keeps carries over between files. Exit code 2 means a bad
 * argument, 1 that no input was found.
 */
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size);
// Weak, so that a target without an initializer still links; its address is then null and main
// skips the call.
extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) __attribute__((weak));

namespace {

std::vector<std::filesystem::path> inputsIn(const std::filesystem::path& folder)
{
    std::vector<std::filesystem::path> files;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
        if (entry.is_regular_file())
            files.push_back(entry.path());
    }
    // Directory iteration has no specified order; sorting makes each replay run the same sequence.
    std::sort(files.begin(), files.end());
    return files;
}

std::vector<char> contentOf(const std::filesystem::path& file)
{
    std::ifstream in(file, std::ios::binary);
    return std::vector<char>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

} // namespace

// The fuzz target run once over every file of the given corpus folders, without the fuzzer:
// the inputs it found are kept as ordinary tests of every build. A broken promise aborts.
int main(int argc, char** argv)
{
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s <corpus folder>...\n", argv[0]);
        return 2;
    }
    if (LLVMFuzzerInitialize != nullptr)
        LLVMFuzzerInitialize(&argc, &argv);

    std::size_t count = 0;
    for (int i = 1; i < argc; ++i) {
        // With the error_code overload a missing path gives false instead of throwing.
        std::error_code error;
        if (!std::filesystem::is_directory(argv[i], error)) {
            std::fprintf(stderr, "%s: not a folder\n", argv[i]);
            return 2;
        }
        for (const auto& file : inputsIn(argv[i])) {
            const std::vector<char> data = contentOf(file);
            // Printed before the run, so that after an abort the last path on stderr names the
            // failing input.
            std::fprintf(stderr, "%s\n", file.c_str());
            LLVMFuzzerTestOneInput(reinterpret_cast<const std::uint8_t*>(data.data()), data.size());
            ++count;
        }
    }
    if (count == 0) {
        std::fprintf(stderr, "no input in the corpus\n");
        return 1;
    }
    std::printf("%zu inputs replayed\n", count);
    return 0;
}
