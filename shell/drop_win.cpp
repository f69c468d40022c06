// PLACEHOLDER until dropped files land.
#include "shell/shell.h"
void DropFilesOnControlWindow(HDROP drop) { DragFinish(drop); }
