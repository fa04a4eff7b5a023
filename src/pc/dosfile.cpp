#include "pc/dosfile.h"

#include <cstdio>
#include <dirent.h>
#include <filesystem>
#include <strings.h>
#include <sys/stat.h>
#include <system_error>

namespace {

std::string home_folder, data_folder;

bool exists(const std::string &path) {
    struct stat st;
    return stat(path.c_str(), &st) == 0;
}

// The entry of `folder` whose name equals `component` but for case.
std::string matchcase(const std::string &folder, const std::string &component) {
    DIR *dir = opendir(folder.empty() ? "." : folder.c_str());
    if (!dir) return component;
    std::string found = component;
    while (dirent *entry = readdir(dir)) {
        if (strcasecmp(entry->d_name, component.c_str()) == 0) {
            found = entry->d_name;
            break;
        }
    }
    closedir(dir);
    return found;
}

// `path` (with '/' separators) under `base`, its components matched
// case-insensitively; `base` itself is taken as it stands.
std::string resolve(const std::string &base, const std::string &path) {
    std::string resolved = base.empty() || path[0] == '/' ? "" : base + "/";
    if (exists(resolved + path)) return resolved + path;
    size_t start = 0;
    if (path[0] == '/') {
        resolved = "/";
        start = 1;
    }
    while (start <= path.size()) {
        size_t end = path.find('/', start);
        if (end == std::string::npos) end = path.size();
        std::string component = path.substr(start, end - start);
        if (!component.empty()) {
            std::string folder = resolved;
            if (component != "." && component != "..") component = matchcase(folder, component);
            resolved += component;
            if (end < path.size()) resolved += '/';
        }
        start = end + 1;
    }
    return resolved;
}

std::string hostname(const char *name) {
    std::string path(name);
    for (char &c : path)
        if (c == '\\') c = '/';
    return path;
}

} // namespace

namespace pc {

void set_dosfolders(std::string home, std::string data) {
    home_folder = std::move(home);
    data_folder = std::move(data);
}

} // namespace pc

std::string dospath(const char *name) {
    const std::string path = hostname(name);
    if (path.empty()) return path;
    const std::string own = resolve(home_folder, path);
    if (path[0] == '/' || home_folder == data_folder || exists(own)) return own;
    const std::string shipped = resolve(data_folder, path);
    return exists(shipped) ? shipped : own;
}

std::string doswritepath(const char *name) {
    const std::string path = hostname(name);
    if (path.empty()) return path;
    if (!home_folder.empty() && path[0] != '/') {
        std::error_code ignored; // a folder that cannot be made fails the write itself
        std::filesystem::create_directories(home_folder, ignored);
    }
    return resolve(home_folder, path);
}

bool replacefile(const std::string &name, const void *data, std::size_t size) {
    const std::string temp = name + ".tmp";
    std::FILE *f = std::fopen(temp.c_str(), "wb");
    if (!f) return false;
    bool ok = std::fwrite(data, 1, size, f) == size;
    ok = std::fclose(f) == 0 && ok;
    ok = ok && std::rename(temp.c_str(), name.c_str()) == 0;
    if (!ok) std::remove(temp.c_str());
    return ok;
}
