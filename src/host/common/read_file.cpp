/*
 * Reads whole files up to a byte limit. Both public functions go through read_bounded(), which
 * returns an error text, empty on success: read_file() throws it, read_file_if_there() turns it
 * into no value.
 */
#include "host/common/read_file.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <sys/stat.h>

#include "host/common/failure.h"

namespace common {
namespace {

// The file's text, or why it cannot be had.
std::string read_bounded(const std::string &name, std::size_t limit, std::string &text) {
    const std::string too_long = name + ": longer than " + std::to_string(limit) + " bytes";
    std::FILE *f = std::fopen(name.c_str(), "rb");
    if (!f) return "cannot read " + name;
    struct stat st;
    // Only a regular file's size is trusted to refuse it early; a pipe or device goes on to the
    // loop, which keeps the limit itself.
    if (fstat(fileno(f), &st) == 0 && S_ISREG(st.st_mode) &&
        static_cast<uint64_t>(st.st_size) > limit) {
        std::fclose(f);
        return too_long;
    }
    text.clear();
    char chunk[1 << 16];
    for (std::size_t n = 1; n > 0 && text.size() <= limit;) {
        // Asks for up to one byte past the limit, to tell a full file from a longer one: with a
        // limit of 10, an 11th byte means too long.
        n = std::fread(chunk, 1, std::min(sizeof chunk, limit + 1 - text.size()), f);
        text.append(chunk, n);
    }
    const bool failed = std::ferror(f); // a folder opens, and fails only when read
    std::fclose(f);
    if (failed) return "cannot read " + name;
    return text.size() > limit ? too_long : std::string();
}

} // namespace

std::string read_file(const std::string &name, std::size_t limit) {
    std::string text;
    if (std::string error = read_bounded(name, limit, text); !error.empty())
        throw Failure(error, 2);
    return text;
}

std::optional<std::string> read_file_if_there(const std::string &name, std::size_t limit) {
    std::string text;
    if (!read_bounded(name, limit, text).empty()) return std::nullopt;
    return text;
}

} // namespace common
