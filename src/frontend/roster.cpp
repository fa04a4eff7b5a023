#include "frontend/roster.h"

#include <cstdio>
#include <cstring>
#include <string>

#include "computer/computer.h"
#include "engine/random.h"
#include "kit/kit.h"
#include "pc/dos.h"
#include "pc/dospath.h"

const char *playerfile = "players.cfg";

namespace {

const int16_t defaultkeys[8] = {0x47, 0x49, 0x4C, 0x4B, 0x48, 0x4D, 0x4E, 0x4F};

void setsmarts(PLAYER *p, int smarts) {
    if (smarts < 0) smarts = 0;
    if (smarts > 9) smarts = 9;
    p->computer_smarts = static_cast<int16_t>(smarts);
    p->computer_speed = cspeed[smarts];
    p->computer_accuracy = caccuracy[smarts];
}

// The name is the rest of the line after "NAME ", without the line end.
void readname(PLAYER *p, const char *line) {
    std::string name(line);
    while (!name.empty() && (name.back() == '\n' || name.back() == '\r')) name.pop_back();
    name = name.size() > 5 ? name.substr(5) : std::string();
    std::snprintf(p->name, sizeof p->name, "%s", name.c_str());
}

void readkeys(PLAYER *p, const char *line) {
    char word[256];
    unsigned key[8];
    int n = std::sscanf(line, "%255s %X %X %X %X %X %X %X %X", word, &key[0], &key[1], &key[2],
                        &key[3], &key[4], &key[5], &key[6], &key[7]);
    // A key code indexes the 256 press counters; anything larger is not a key.
    for (int i = 0; i < n - 1; i++)
        if (key[i] <= 0xFF) p->pkey[i] = static_cast<int16_t>(key[i]);
}

bool readint(const char *line, int &value) {
    char word[256];
    return std::sscanf(line, "%255s %d", word, &value) == 2;
}

}  // namespace

PLAYER *newplayer(int num) {
    auto *p = static_cast<PLAYER *>(farmalloc(sizeof(PLAYER)));
    if (!p) return nullptr;
    std::memset(p, 0, sizeof *p);
    p->bw = block_width;
    p->bh = block_height;
    std::snprintf(p->name, sizeof p->name, "%s", names[randint(13)]);
    p->controltype = 'H';
    p->computer_counter = 0;
    p->special_probability = maxtime_to_special;
    p->special_lifetime = static_cast<uint16_t>(special_lifetime);
    p->special_counter = 0;
    std::memcpy(p->pkey, defaultkeys, sizeof p->pkey);
    setsmarts(p, 0);
    p->plaindraw = 0;
    p->gridx = static_cast<int16_t>(200 * num + (maxx - 800) / 2 + 5);
    p->gridy = static_cast<int16_t>((maxy - 600) / 2 + 5);
    return p;
}

void readplayerconfig() {
    FILE *f = std::fopen(dospath(playerfile).c_str(), "r");
    if (!f) return;
    int slot = 0;
    PLAYER *current = nullptr;
    char line[255];
    while (std::fgets(line, sizeof line, f)) {
        int value;
        if (std::strstr(line, "PLAYER")) {
            if (readint(line, value)) slot = value;
            current = nullptr;
            if (slot < 0 || slot > 3) continue;
            if (!person[slot]) person[slot] = newplayer(slot);
            current = person[slot];
        } else if (!current) {
            continue;
        } else if (std::strstr(line, "NAME")) {
            readname(current, line);
        } else if (std::strstr(line, "CONTROLTYPE")) {
            char word[256], type;
            if (std::sscanf(line, "%255s %c", word, &type) == 2) current->controltype = type;
        } else if (std::strstr(line, "KEYS")) {
            readkeys(current, line);
        } else if (std::strstr(line, "SMARTS")) {
            if (readint(line, value)) setsmarts(current, value);
        } else if (std::strstr(line, "ACCURACY")) {
            if (readint(line, value)) current->computer_accuracy = static_cast<int16_t>(value);
        }
    }
    std::fclose(f);
}

// Written beside the old file and renamed over it, so a failed save
// never loses the roster on disk.
void writeplayerconfig() {
    std::string path = dospath(playerfile);
    std::string temp = path + ".new";
    FILE *f = std::fopen(temp.c_str(), "w");
    if (!f) return;
    for (int i = 0; i < 4; i++) {
        PLAYER *p = person[i];
        if (!p) continue;
        std::fprintf(f, "PLAYER %d\nNAME %s\nCONTROLTYPE %c\nKEYS", i, p->name, p->controltype);
        for (int16_t key : p->pkey) std::fprintf(f, " %X", key);
        std::fprintf(f, "\nSMARTS %d\n", p->computer_smarts);
    }
    bool written = std::ferror(f) == 0;
    written = (std::fclose(f) == 0) && written;
    if (!written || std::rename(temp.c_str(), path.c_str()) != 0) std::remove(temp.c_str());
}

// TODO(issue 9): the roster and player editor screens.
void playersetup() {}
void defineplayer(int) {}
