#include "host/common/read_file.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <sys/stat.h>

namespace common {

std::string read_file(const std::string &name, std::size_t limit, std::string &text) {
    const std::string too_long = name + ": longer than " + std::to_string(limit) + " bytes";
    std::FILE *f = std::fopen(name.c_str(), "rb");
    if (!f) return "cannot read " + name;
    struct stat st;
    if (fstat(fileno(f), &st) == 0 && S_ISREG(st.st_mode) &&
        static_cast<uint64_t>(st.st_size) > limit) {
        std::fclose(f);
        return too_long;
    }
    text.clear();
    char chunk[1 << 16];
    for (std::size_t n = 1; n > 0 && text.size() <= limit;) {
        n = std::fread(chunk, 1, std::min(sizeof chunk, limit + 1 - text.size()), f);
        text.append(chunk, n);
    }
    const bool failed = std::ferror(f); // a folder opens, and fails only when read
    std::fclose(f);
    if (failed) return "cannot read " + name;
    return text.size() > limit ? too_long : std::string();
}

} // namespace common
