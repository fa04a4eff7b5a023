// TODO(issue 2): placeholder program entry until the hosts land.
#include "engine/playgame.h"

int main() {
    gamemain();
    return 0;
}
