/*
 * Checks names against the DOS 8.3 form and writes a set of files under a host folder. write_files
 * passes each name through relative_dos_name, which splits it at backslashes and has
 * plain_dos_name judge each part.
 */
#include "host/common/dos_names.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <filesystem>
#include <iterator>

#include "pc/dosfile.h"

namespace common {

bool relative_dos_name(const std::string &name) {
    std::size_t parts = 0;
    std::size_t at = 0;
    for (;;) {
        // At the last part slash is npos, and substr then runs to the end of the name. A leading,
        // doubled or trailing backslash leaves an empty part, which plain_dos_name refuses.
        const std::size_t slash = name.find('\\', at);
        if (++parts > max_folder_depth + 1 || !plain_dos_name(name.substr(at, slash - at)))
            return false;
        if (slash == std::string::npos) return true;
        at = slash + 1;
    }
}

bool plain_dos_name(const std::string &name) {
    // Device names are refused too: DOS would open the device, not a file.
    static const char *const devices[] = {"CON",  "PRN",  "AUX",  "NUL",  "COM1", "COM2",
                                          "COM3", "COM4", "LPT1", "LPT2", "LPT3", "CLOCK$"};
    auto allowed = [](unsigned char c) {
        // strchr would also find the terminating zero, so 0 is ruled out first.
        return std::isalnum(c) || (c != 0 && std::strchr("_-!#$%&'()@^{}~", c) != nullptr);
    };
    const std::size_t dot = name.find('.');
    const std::string base = name.substr(0, dot);
    const std::string ext = dot == std::string::npos ? "" : name.substr(dot + 1);
    if (base.empty() || base.size() > 8 || ext.size() > 3) return false;
    if (dot != std::string::npos && ext.empty()) return false;
    if (!std::all_of(base.begin(), base.end(), allowed) ||
        !std::all_of(ext.begin(), ext.end(), allowed))
        return false;
    // The base alone is compared, whatever its case, so "con.txt" is refused as well.
    std::string upper = base;
    for (char &c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return std::none_of(std::begin(devices), std::end(devices),
                        [&upper](const char *d) { return upper == d; });
}

// Stops at the first name or write that fails; files written before it stay.
bool write_files(const std::string &folder, const Files &files) {
    for (const auto &[name, body] : files) {
        if (!relative_dos_name(name)) return false;
        std::string path = name;
        for (char &c : path)
            if (c == '\\') c = '/';
        const std::filesystem::path target = std::filesystem::path(folder) / path;
        std::error_code ec;
        std::filesystem::create_directories(target.parent_path(), ec);
        if (ec || !replacefile(target.string(), body.data(), body.size())) return false;
    }
    return true;
}

} // namespace common
