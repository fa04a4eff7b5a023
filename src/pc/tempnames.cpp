/*
 * Builds temporary names that carry the process id, and deletes leftovers by reading that id back.
 * removeorphans() parses each entry of the folder with owner(), and removes it only when ended()
 * finds no such process.
 */
#include "pc/tempnames.h"

#include <cerrno>
#include <charconv>
#include <filesystem>
#include <signal.h>
#include <string_view>
#include <unistd.h>

namespace {

constexpr std::string_view unique = "XXXXXX";

// The process named in `name` after `prefix`; 0 when it names none.
pid_t owner(std::string_view name, std::string_view prefix) {
    if (!name.starts_with(prefix)) return 0;
    name.remove_prefix(prefix.size());
    pid_t pid = 0;
    auto [end, err] = std::from_chars(name.data(), name.data() + name.size(), pid);
    const std::string_view rest(end, static_cast<std::size_t>(name.data() + name.size() - end));
    // The id must be followed by exactly a hyphen and six characters: after the prefix,
    // "123-aB3xYz" gives 123 and "123-log" gives 0.
    if (err != std::errc{} || pid <= 0 || rest.size() != unique.size() + 1 || rest[0] != '-')
        return 0;
    return pid;
}

bool ended(pid_t pid) {
    // Signal 0 delivers nothing and only tests for the process. A refusal for lack of permission
    // means it exists, so ESRCH alone counts as ended.
    return kill(pid, 0) != 0 && errno == ESRCH;
}

} // namespace

std::string temppattern(const std::string &folder, const std::string &prefix) {
    const std::string name = prefix + std::to_string(getpid()) + "-" + std::string(unique);
    return folder.empty() ? name : folder + (folder.back() == '/' ? "" : "/") + name;
}

void removeorphans(const std::string &folder, const std::string &prefix) {
    namespace fs = std::filesystem;
    std::error_code ec;
    for (fs::directory_iterator it(folder.empty() ? "." : folder, ec), end; !ec && it != end;
         it.increment(ec)) {
        const pid_t pid = owner(it->path().filename().string(), prefix);
        std::error_code ignored; // a leftover that cannot go stays for the next run
        if (pid && ended(pid)) fs::remove_all(it->path(), ignored);
    }
}
