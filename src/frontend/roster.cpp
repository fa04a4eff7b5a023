// TODO(issue 9): placeholder until the roster and player file land.
#include "frontend/roster.h"

const char *playerfile = "players.cfg";

PLAYER *newplayer(int) { return nullptr; }
void readplayerconfig() {}
void writeplayerconfig() {}
void playersetup() {}
void defineplayer(int) {}
