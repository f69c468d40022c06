// Loading a file by its wide-character path into the current image.
#include "image/image.h"
#include "image/files.h"
#include "image/codec.h"

int LoadWidePathIntoCurrentImage(const wchar_t *path)
{
    int index = ZUL_CurrentImage;
    if (!ImageSlotUsed(index)) return 2;
    CodecImage image = CodecLoadFile(path);
    int width = 0, height = 0;
    CodecGetSize(image, &width, &height);
    int result = 1;
    if (width > 0 && height > 0)
        result = CodecDrawImage(image, ZUL_ImageSlots[index].hdcMem, 0, 0, width, height);
    CodecRelease(image);
    return result;
}
