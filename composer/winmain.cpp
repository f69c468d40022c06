// zulkan.exe: the framework running the lenticular composer.
#include <windows.h>
#include "zulkan.h"
#include "composer/composer.h"

int WINAPI wWinMain(HINSTANCE instance, HINSTANCE, PWSTR, int)
{
    return ZUL_Run(instance, ComposerSetup, ComposerMain);
}
