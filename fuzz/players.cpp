// libFuzzer target: the player-file reader on arbitrary text, served from
// memory. Every record read must have a terminated one-line name, a key
// code for each control, a skill level with its speed (and its accuracy
// unless the file sets one), and must save and read back the same, unless
// a name holds the word that starts a record.
#include <array>
#include <cctype>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>

#include "computer/computer.h"
#include "engine/records.h"
#include "frontend/roster.h"
#include "pc/dos.h"
#include "pc/dosfile.h"
#include "pc/machine.h"

namespace {

std::string file;
uint32_t heap_free;

struct Saved {
    std::string name;
    char controltype;
    std::array<int16_t, 8> keys;
    int16_t smarts, speed;
    bool operator==(const Saved &) const = default;
};
using Roster = std::array<std::optional<Saved>, 4>;

bool sound(const PLAYER &p, bool accuracy_set) {
    if (strnlen(p.name, sizeof p.name) == sizeof p.name || std::strchr(p.name, '\n')) return false;
    if (p.controltype == 0 || std::isspace(static_cast<unsigned char>(p.controltype))) return false;
    for (int16_t key : p.pkey)
        if (key < 0 || key > 0xFF) return false;
    if (p.computer_smarts < 0 || p.computer_smarts >= numlevels) return false;
    return p.computer_speed == cspeed[p.computer_smarts] &&
           (accuracy_set || p.computer_accuracy == caccuracy[p.computer_smarts]);
}

// The roster as the file keeps it; checks each record on the way.
Roster roster(bool accuracy_set, bool &named_player) {
    Roster r;
    for (int i = 0; i < 4; i++) {
        const PLAYER *p = person[i];
        if (!p) continue;
        if (!sound(*p, accuracy_set)) std::abort();
        named_player = named_player || std::strstr(p->name, "PLAYER");
        Saved s{p->name, p->controltype, {}, p->computer_smarts, p->computer_speed};
        std::memcpy(s.keys.data(), p->pkey, sizeof p->pkey);
        r[i] = s;
    }
    return r;
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***) {
    pc::reset();
    pc::serve_from_memory(playerfile, &file);
    heap_free = farcoreleft();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, std::size_t size) {
    file.assign(reinterpret_cast<const char *>(data), size);
    const bool accuracy_set = file.find("ACCURACY") != std::string::npos;
    const bool any_record = file.find("PLAYER") != std::string::npos;
    readplayerconfig();
    bool named_player = false;
    const Roster first = roster(accuracy_set, named_player);
    if (!any_record && (first[0] || first[1] || first[2] || first[3])) std::abort();

    writeplayerconfig(); // into `file`
    freeplayers();
    if (farcoreleft() != heap_free) std::abort();
    readplayerconfig();
    const Roster again = roster(false, named_player);
    if (!named_player && again != first) std::abort();
    freeplayers();
    if (farcoreleft() != heap_free) std::abort();
    return 0;
}
