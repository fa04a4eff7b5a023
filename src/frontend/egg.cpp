// TODO(issue 10): placeholder until the falling dots land.
#include "frontend/egg.h"

int voidcolor = 1;

void egg2() {}
void newdot(DOT *) {}
void movedot(DOT *) {}
