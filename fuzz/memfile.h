// The fuzzer's input as a file in memory, opened by name like any file.
#pragma once

#include <sys/mman.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

namespace memfile {

inline int fd = -1;
inline std::string path; // the name to open it by

inline void create(const char *name) {
    fd = memfd_create(name, 0);
    if (fd < 0) std::abort();
    path = "/proc/self/fd/" + std::to_string(fd);
}

// The file holds exactly these bytes.
inline void fill(const uint8_t *data, std::size_t size) {
    if (ftruncate(fd, 0) != 0 || pwrite(fd, data, size, 0) != static_cast<ssize_t>(size))
        std::abort();
}

} // namespace memfile
