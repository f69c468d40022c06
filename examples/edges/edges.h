// The example program's two routines, handed to ZUL_Run by winmain.cpp.
#ifndef EDGES_H
#define EDGES_H

void EdgesSetup();
void EdgesMain();

#endif
