/*
 * Collects the tunes a configuration text names, reading each through its DOS name, and can then
 * leave out those a data folder already holds with the same bytes, so that just the user's own
 * remain.
 */
#include "host/net/files.h"

#include <cctype>

#include "frontend/config.h"
#include "host/common/read_file.h"
#include "host/net/messages.h"
#include "pc/dosfile.h"

namespace net {

Files tunes_named(const std::string &config) {
    Files tunes;
    std::size_t at = 0;
    while (at < config.size()) {
        std::size_t end = config.find('\n', at);
        if (end == std::string::npos) end = config.size();
        const std::string line = config.substr(at, end - at);
        at = end + 1;
        std::string keyword;
        std::size_t i = 0;
        for (; i < line.size() && std::isalnum(static_cast<unsigned char>(line[i])); ++i)
            keyword += static_cast<char>(std::toupper(static_cast<unsigned char>(line[i])));
        if (keyword != "MOD" && keyword != "S3M") continue;
        // The ++i passes the character that ended the keyword; from there "MOD A.MOD B.MOD" gives
        // two names, cut wherever a character fails isfilechar.
        for (++i; i < line.size();) {
            std::size_t j = i;
            while (j < line.size() && isfilechar(static_cast<unsigned char>(line[j]))) ++j;
            const std::string name = line.substr(i, j - i);
            i = j + 1;
            if (!relative_dos_name(name)) continue;
            if (std::optional<std::string> body =
                    common::read_file_if_there(dospath(name.c_str()), max_file_bytes))
                tunes.push_back({name, std::move(*body)});
        }
    }
    return tunes;
}

Files own_tunes(Files tunes, const std::string &data) {
    Files own;
    // A file missing from the folder gives no body, which differs from any tune, so the tune is
    // kept.
    for (auto &[name, body] : tunes)
        if (common::read_file_if_there(dospathin(data, name.c_str()), max_file_bytes) != body)
            own.push_back({name, std::move(body)});
    return own;
}

} // namespace net
