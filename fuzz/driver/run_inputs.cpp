// A fuzz target's own main for a plain build: runs the target once over
// each file named, as libFuzzer runs single inputs, so that the target's
// checks guard its seeds in every test run. An input that fails them
// aborts after its name is printed.
#include <fcntl.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <memory>
#include <stdexcept>
#include <string>

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv) __attribute__((weak));
extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, std::size_t size);

namespace {

// Exactly the file's bytes in a block of their own size, as libFuzzer
// hands them over: a read past the end is a read out of bounds.
void run(const std::string &file) {
    std::ifstream in(file, std::ios::binary | std::ios::ate);
    if (!in) throw std::runtime_error("cannot read " + file);
    const auto size = static_cast<std::size_t>(in.tellg());
    const auto data = std::make_unique<uint8_t[]>(size);
    in.seekg(0);
    if (!in.read(reinterpret_cast<char *>(data.get()), static_cast<std::streamsize>(size)))
        throw std::runtime_error("cannot read " + file);
    std::fprintf(stderr, "%s\n", file.c_str());
    LLVMFuzzerTestOneInput(data.get(), size);
}

} // namespace

int main(int argc, char **argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s FILE...\n", argv[0]);
        return 2;
    }
    try {
        // The game's text screen is echoed on stdout: not wanted here.
        const int null = open("/dev/null", O_WRONLY);
        if (null < 0 || dup2(null, STDOUT_FILENO) < 0) throw std::runtime_error("no /dev/null");
        close(null);
        if (LLVMFuzzerInitialize) LLVMFuzzerInitialize(&argc, &argv);
        for (int i = 1; i < argc; i++) run(argv[i]);
    } catch (const std::exception &e) {
        std::fprintf(stderr, "%s: %s\n", argv[0], e.what());
        return 2;
    }
    std::fprintf(stderr, "%d inputs run\n", argc - 1);
    return 0;
}
