#include "pc/dosfile.h"

#include <cstdio>
#include <dirent.h>
#include <strings.h>
#include <sys/stat.h>

namespace {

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

} // namespace

std::string dospath(const char *name) {
    std::string path(name);
    for (char &c : path)
        if (c == '\\') c = '/';
    if (path.empty() || exists(path)) return path;

    std::string resolved;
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
