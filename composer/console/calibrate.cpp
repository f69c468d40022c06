// The calibration pattern's pictures.
#include "composer/console/calibrate.h"

#include <cmath>
#include <cstdio>

#include "composer/console/lettering.h"

unsigned CalibrationColour(int view, int views)
{
    // Hue in sixths of the circle: view 1 of 4 gives 1.5, so sector 1 with f 0.5, rising 128 and
    // falling 127, the colour (127, 255, 0).
    const double hue = 6.0 * view / (views > 0 ? views : 1);
    const int sector = (int)std::floor(hue) % 6;
    const double f = hue - std::floor(hue);
    const int rising = (int)std::lround(255 * f), falling = 255 - rising;
    const int rgb[6][3] = {{255, rising, 0},  {falling, 255, 0},  {0, 255, rising},
                           {0, falling, 255}, {rising, 0, 255},   {255, 0, falling}};
    return (unsigned)rgb[sector][0] << 16 | (unsigned)rgb[sector][1] << 8 | (unsigned)rgb[sector][2];
}

void CalibrationPictureSize(int views, int width, int height, int *pictureWidth, int *pictureHeight)
{
    const double limit = (double)(1 << 25);
    const double all = (double)views * width * height;
    // Both sides are divided by shrink, so the pixel count falls by its square; rounding the root
    // up keeps it within the limit. 8 views of 8000 x 4000 hold 7.6 times the limit: shrink is 3,
    // the pictures 2666 x 1333.
    const int shrink = all > limit ? (int)std::ceil(std::sqrt(all / limit)) : 1;
    *pictureWidth = width / shrink > 0 ? width / shrink : 1;
    *pictureHeight = height / shrink > 0 ? height / shrink : 1;
}

void CalibrationPicture(int view, int views, int width, int height, unsigned *pixels, size_t stride)
{
    const unsigned colour = CalibrationColour(view, views);
    const int border = (width < height ? width : height) / 25 > 0 ? (width < height ? width : height) / 25 : 1;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            const int edge = x < border || y < border || x >= width - border || y >= height - border;
            pixels[(size_t)y * stride + x] = edge ? 0u : colour;
        }
    char number[16];
    std::snprintf(number, sizeof number, "%d", view);
    // The height drops a pixel at a time until the number fits; at 1 it is drawn even if still too
    // wide.
    int digits = height / 3 > 0 ? height / 3 : 1;
    while (digits > 1 && LetteringWidth(digits, number) > width * 4 / 5) --digits;
    // Perceived brightness decides the digits' colour: yellow (255, 255, 0) gives 225 and black
    // digits, blue gives 29 and white ones.
    const int luma = (int)(0.299 * (colour >> 16) + 0.587 * ((colour >> 8) & 255) + 0.114 * (colour & 255));
    DrawLettering(pixels, width, height, stride, (width - LetteringWidth(digits, number)) / 2, (height - digits) / 2,
                  digits, number, luma >= 128 ? 0x000000u : 0xFFFFFFu);
}
