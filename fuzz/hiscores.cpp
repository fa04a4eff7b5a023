// libFuzzer target: the high-score reader on arbitrary bytes, served from
// memory. The table read must never be empty, hold at most 100 entries
// sorted by score with terminated names the file can hold, and write out
// to a file that reads back as the same table.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <tuple>
#include <vector>

#include "frontend/hiscore.h"
#include "pc/dos.h"
#include "pc/dosfile.h"
#include "pc/machine.h"

namespace {

std::string file;
uint32_t heap_free;

using Table = std::vector<std::tuple<std::string, int32_t, int16_t>>;

// The table's entries; checks its promises and gives the list back.
Table take(HISCORE *list) {
    if (!list) std::abort();
    Table table;
    for (HISCORE *hs = list; hs; hs = hs->next) {
        if (!hs->name || std::strlen(hs->name) > 254 || (hs->next && hs->next->score > hs->score))
            std::abort();
        table.emplace_back(hs->name, hs->score, hs->rows);
    }
    if (table.size() > 100) std::abort();
    while (list) {
        HISCORE *next = list->next;
        freescore(list);
        list = next;
    }
    return table;
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***) {
    pc::reset();
    pc::serve_from_memory("hiscores.dat", &file);
    heap_free = farcoreleft();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, std::size_t size) {
    file.assign(reinterpret_cast<const char *>(data), size);
    HISCORE *list = readscores();
    writescores(list); // into `file`
    const Table first = take(list);
    if (take(readscores()) != first || farcoreleft() != heap_free) std::abort();
    return 0;
}
