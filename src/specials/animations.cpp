// TODO(issue 7): placeholder animations: each ends at once.
#include "specials/animations.h"

const char shackledata[12][11] = {};
const char towerdata[12][11] = {};

static void endnow(PLAYER *p) { p->gridanimation = nullptr; }
void standardgridanimation(PLAYER *p) { endnow(p); }
void staircasegridanimation(PLAYER *p) { endnow(p); }
void wallgridanimation(PLAYER *p) { endnow(p); }
void jumblegridanimation(PLAYER *p) { endnow(p); }
void freezedrygridanimation(PLAYER *p) { endnow(p); }
void bridgegridanimation(PLAYER *p) { endnow(p); }
void clearscreengridanimation(PLAYER *p) { endnow(p); }
void randomizegridanimation(PLAYER *p) { endnow(p); }
void shacklegridanimation(PLAYER *p) { endnow(p); }
void towergridanimation(PLAYER *p) { endnow(p); }
void zamomaticgridanimation(PLAYER *p) { endnow(p); }
void antedotegridanimation(PLAYER *p) { endnow(p); }
void fadegridanimation(PLAYER *p) { endnow(p); }

void finishanimation(PLAYER *p) {
    while (p->gridanimation) p->gridanimation(p);
}
