#include "audio/modkind.h"

#include <cstdio>
#include <cstring>
#include <string>

#include "audio/mod.h"
#include "pc/dosfile.h"

namespace {

constexpr long s3mat = 44;
constexpr long modat = 1080;
constexpr std::size_t signbytes = 4;

// The signature's bytes in `to`; how many the file holds there.
std::size_t readat(std::FILE *f, long offset, char *to) {
    if (std::fseek(f, offset, SEEK_SET) != 0) return 0;
    return std::fread(to, 1, signbytes, f);
}

// `bytes` quoted, each printable one as it is and any other as \xHH, with
// "(end of file)" after them when the file stops short.
std::string shown(const char *bytes, std::size_t n) {
    std::string out = "\"";
    for (std::size_t i = 0; i < n; i++) {
        const auto b = static_cast<unsigned char>(bytes[i]);
        char hex[5];
        std::snprintf(hex, sizeof hex, "\\x%02X", b);
        out += b >= 32 && b < 127 && b != '"' && b != '\\' ? std::string(1, bytes[i]) : hex;
    }
    out += '"';
    if (n < signbytes) out += " (end of file)";
    return out;
}

} // namespace

MODKIND modulekind(const char *name, char *found) {
    if (found) found[0] = 0;
    std::FILE *f = std::fopen(dospath(name).c_str(), "rb");
    if (!f) return modkind_none;
    char s3m[signbytes], mod[signbytes];
    const std::size_t s3mn = readat(f, s3mat, s3m), modn = readat(f, modat, mod);
    std::fclose(f);
    if (found)
        std::snprintf(found, modkind_foundsize, "at %ld %s, at %ld %s", modat,
                      shown(mod, modn).c_str(), s3mat, shown(s3m, s3mn).c_str());
    if (s3mn == signbytes && !std::memcmp(s3m, "SCRM", signbytes)) return modkind_s3m;
    if (modn == signbytes && modtag(mod)) return modkind_mod;
    return modkind_none;
}
