// PLACEHOLDER until the composer lands: the first and last steps of its setup.
#include "composer/composer.h"
#include "zulkan.h"
void ComposerSetup()
{
    ZUL_OpenTextWindow(0, 0, 0, 198, 198);
    ZUL_Printf("hello,there!\n");
}
void ComposerMain() {}
