// PLACEHOLDER: replaced by the real command group.
#include "image/commands.h"

void ImageClipboardCommand(HWND, int) {}
