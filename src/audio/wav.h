// Wave effects: the play list and the mixing interrupt's entry points.
#pragma once

struct SOUNDTOKEN;

extern SOUNDTOKEN *soundlist;

void initwav();
void wavplayer();
