// The lenticular composer's two routines, handed to ZUL_Run by zulkan.exe.
#ifndef ZUL_COMPOSER_H
#define ZUL_COMPOSER_H

void ComposerSetup();
void ComposerMain();

#endif
