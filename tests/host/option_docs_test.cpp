// The README (its synopsis and its table of options) and the manual page
// name every option of the command line, with its value, and no other.
#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "host/common/options.h"

namespace {

// Option names, each with its value's placeholder ("" for a flag).
using Named = std::map<std::string, std::string>;

void add(Named &named, const std::string &name, const std::string &value) {
    if (!named.emplace(name, value).second) ADD_FAILURE() << name << " is named twice";
}

Named table_options() {
    Named named;
    for (const common::Option &o : common::option_table())
        add(named, o.name, o.value ? o.value : "");
    return named;
}

// The lines of a file of the source tree from the first that starts with
// `from` up to, not with, the next that starts with `to`.
std::vector<std::string> section(const std::string &file, const std::string &from,
                                 const std::string &to) {
    std::ifstream in(std::string(TUMBLOX_SOURCE_DIR) + "/" + file);
    EXPECT_TRUE(in) << file;
    std::vector<std::string> lines;
    bool inside = false;
    for (std::string line; std::getline(in, line);) {
        if (inside && line.starts_with(to)) break;
        inside = inside || line.starts_with(from);
        if (inside) lines.push_back(line);
    }
    EXPECT_FALSE(lines.empty()) << file << ": no " << from;
    return lines;
}

const std::vector<std::string> &readme() {
    static const std::vector<std::string> lines = section("README.md", "## Command line", "#");
    return lines;
}

// build/game/tumblox [--scale N] [--match LINEUP [--rounds N]] [--host [PORT]] ...
Named readme_synopsis() {
    Named named;
    // A value: characters, and bracketed parts that are not options.
    const std::regex option(R"(\[(--[a-z-]+)(?: ((?:[^\[\] ]|\[[^\[\]-][^\[\]]*\])+))? *)");
    for (const std::string &line : readme()) {
        if (!line.starts_with("build/game/tumblox ")) continue;
        for (std::sregex_iterator m(line.begin(), line.end(), option), end; m != end; ++m)
            add(named, (*m)[1], (*m)[2]);
    }
    return named;
}

// | `--keyboard game\|pc` | how held keys repeat ...
Named readme_table() {
    Named named;
    const std::regex row(R"(^\| `(--[a-z-]+)(?: ([^`]+))?` \|)");
    for (const std::string &line : readme()) {
        std::smatch m;
        if (!std::regex_search(line, m, row)) continue;
        add(named, m[1], std::regex_replace(m[2].str(), std::regex(R"(\\\|)"), "|"));
    }
    return named;
}

// .TP
// .BI \-\-scale " N"
Named man_page() {
    Named named;
    const std::vector<std::string> lines = section("dist/tumblox.6", ".SH OPTIONS", ".SH");
    const std::regex option(R"re(^\.BI? ((?:\\-)+[a-z\\-]+)(?: " ([^"]+)")?$)re");
    for (std::size_t i = 1; i < lines.size(); ++i) {
        std::smatch m;
        if (lines[i - 1] != ".TP" || !std::regex_match(lines[i], m, option)) continue;
        add(named, std::regex_replace(m[1].str(), std::regex(R"(\\-)"), "-"), m[2]);
    }
    return named;
}

TEST(OptionDocs, ReadmeSynopsisNamesEveryOption) {
    EXPECT_EQ(readme_synopsis(), table_options());
}

TEST(OptionDocs, ReadmeTableNamesEveryOption) {
    EXPECT_EQ(readme_table(), table_options());
}

TEST(OptionDocs, ManualPageNamesEveryOption) {
    EXPECT_EQ(man_page(), table_options());
}

} // namespace
