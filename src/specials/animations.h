// Grid animations: one step per call; each ends itself by clearing the
// player's gridanimation.
#pragma once

#include "engine/records.h"

extern const char shackledata[12][11];
extern const char towerdata[12][11];

void standardgridanimation(PLAYER *p);
void staircasegridanimation(PLAYER *p);
void wallgridanimation(PLAYER *p);
void jumblegridanimation(PLAYER *p);
void freezedrygridanimation(PLAYER *p);
void bridgegridanimation(PLAYER *p);
void clearscreengridanimation(PLAYER *p);
void randomizegridanimation(PLAYER *p);
void shacklegridanimation(PLAYER *p);
void towergridanimation(PLAYER *p);
void zamomaticgridanimation(PLAYER *p);
void antedotegridanimation(PLAYER *p);
void fadegridanimation(PLAYER *p);

// Runs the player's animation until it has ended.
void finishanimation(PLAYER *p);
