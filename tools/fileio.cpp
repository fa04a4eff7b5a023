/*
 * Copies whole files to and from byte vectors in binary mode, and throws with the path when a
 * stream has failed.
 */
#include "fileio.h"

#include <fstream>
#include <iterator>
#include <stdexcept>

namespace fileio {

std::vector<uint8_t> read(const std::string &path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) throw std::runtime_error("cannot open " + path);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void write(const std::string &path, const std::vector<uint8_t> &bytes) {
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char *>(bytes.data()),
              static_cast<std::streamsize>(bytes.size()));
    // A failed open also leaves the stream bad, so this check covers it too.
    if (!out) throw std::runtime_error("cannot write " + path);
}

} // namespace fileio
