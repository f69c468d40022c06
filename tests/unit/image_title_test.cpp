// The image window title and how long names are shortened.
#include <gtest/gtest.h>
#include <cstring>
#include <string>
#include "image/title.h"
#include "base/textcut.h"

namespace {

bool NoLeadBytes(unsigned char) { return false; }

// The buffer is filled with a letter first, so the terminator must come from the function and not
// from memory that happened to be zero.
std::string Title(const char *name, int zoom, int bits, bool halftone, bool (*lead)(unsigned char) = NoLeadBytes)
{
    char out[IMAGE_TITLE_MAX + 1];
    memset(out, 'Z', sizeof out);
    FormatImageTitle(name, zoom, bits, halftone, lead, out);
    return out;
}

TEST(ImageTitle, Forms)
{
    // The depth is shown for 8 bits but not for 32, the star follows the halftone flag, and a null
    // name counts as empty.
    EXPECT_EQ(Title("000 photo.jpg", 35, 32, false), "000 photo.jpg(35%)");
    EXPECT_EQ(Title("003", 100, 8, true), "003(100%)[8bit]*");
    EXPECT_EQ(Title("w", 1280, 32, true), "w(1280%)*");
    EXPECT_EQ(Title("", -5, 8, false), "(-5%)[8bit]");
    EXPECT_EQ(Title(nullptr, 100, 32, false), "(100%)");
}

TEST(ImageTitle, LongNameIsCutAndTheSuffixKept)
{
    std::string name(400, 'a');
    std::string t = Title(name.c_str(), 2147483647, 8, true);
    // The suffix is 20 characters long, so 235 of the 400 letters remain in a title of 255.
    const std::string suffix = "(2147483647%)[8bit]*";
    ASSERT_EQ(t.size(), 255u);
    EXPECT_EQ(t.substr(t.size() - suffix.size()), suffix);
    EXPECT_EQ(t.substr(0, 255 - suffix.size()), name.substr(0, 255 - suffix.size()));

    // The boundary case: 249 letters and 6 of suffix fill the title with nothing cut.
    std::string exact(255 - 6, 'b');  // with "(100%)" exactly 255
    EXPECT_EQ(Title(exact.c_str(), 100, 32, false), exact + "(100%)");
}

// Shift_JIS: 0x82 0xA0 is one character; the cut never keeps half of it.
TEST(ImageTitle, CutNeverSplitsADoubleByteCharacter)
{
    const size_t room = 255 - 6;  // "(100%)"
    // The two prefixes put the limit of 249 on either side of a pair: without one, 124 pairs give
    // 248 bytes and one place stays free; with one, 1 + 248 fills the room.
    for (size_t asciiPrefix : {size_t(0), size_t(1)}) {
        std::string name(asciiPrefix, 'x');
        while (name.size() < 300)
            name += "\x82\xa0";
        std::string t = Title(name.c_str(), 100, 32, false, IsCp932LeadByte);
        size_t nameLen = t.size() - 6;
        EXPECT_EQ(t.substr(nameLen), "(100%)");
        EXPECT_LE(nameLen, room);
        EXPECT_GE(nameLen, room - 1);
        // What follows the prefix must be whole pairs, so an odd count would mean a lone lead
        // byte.
        EXPECT_EQ((nameLen - asciiPrefix) % 2, 0u) << "prefix " << asciiPrefix;
        EXPECT_EQ(t.substr(0, nameLen), name.substr(0, nameLen));
    }
}

}  // namespace
