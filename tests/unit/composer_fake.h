// An in-memory stand-in for the framework calls of the composer core, for the
// native tests and benchmarks: image slots with real pixel memory in the
// public tables, the current image with its history, an input box whose
// fields are texts (read and written with the framework's number texts), a
// button box of press counters, and a recorded text window.
#ifndef ZUL_COMPOSER_FAKE_H
#define ZUL_COMPOSER_FAKE_H

#include <cstdio>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "composer/run.h"
#include "image/fit.h"
#include "base/numtext.h"
#include "zulkan.h"

namespace fake {

// Owns the memory that ZUL_Pixels32 and ZUL_Pixels8 point into, so those pointers hold only until
// pixels is cleared or assigned again. Size, depth and zoom are not here but in ZUL_ImageSlots.
struct ImageRecord {
    std::vector<unsigned> pixels;     // 32-bit images, or 8-bit bytes packed in words
    std::string name;
    int x = 0, y = 0;
};

// One recorded save; current is the value of ZUL_CurrentImage at the moment of the call, which
// tells a test which image was selected then.
struct SaveCall {
    int width, height, format, current;
    std::string path;
};

// ItemValid and the button calls bound an index by the opened counts, not by these arrays, so a
// box must be opened with at most 8 fields or 256 buttons.
struct World {
    ImageRecord images[ZUL_MAX_IMAGES];
    std::string fields[8];
    int inputBoxOpen = 0;
    int inputBoxItems = 0;
    std::string itemTitles[8];
    int buttonBoxOpen = 0;
    int buttonCount = 0;
    int presses[256] = {};
    std::string buttonTitles[256];
    std::string text;                 // what the text window shows since its last clear
    int clears = 0;                   // one per composition
    int prints = 0;
    std::vector<std::string> pauses;
    std::vector<SaveCall> saves;
    int stop = 0;
    long long counter = 0;
    long long counterStep = 1;        // counter advance per read
    std::function<void()> onPump;     // what arrives while messages are dispatched
    int pumps = 0;
    int failCreate = 0;               // creation result to give instead of 0
    std::vector<std::string> calls;   // image calls, in order
};

// The local static is built on first use, and because the function is inline, all sources of a
// program that include this header share the one World.
inline World &W()
{
    static World world;
    return world;
}

// Marks the slot free and gives its memory back, but leaves both pixel pointers, the name and the
// position as they were. Check used before following a pointer.
inline void FreeSlot(int i)
{
    ZUL_ImageSlots[i].used = 0;
    W().images[i].pixels.clear();
    W().images[i].pixels.shrink_to_fit();
}

// The screen fit and memory rule of the framework's image creation, on a
// 1024 x 768 screen: 1 when a 32-bit width x height image can be made.
inline int Fits(int width, int height, int zoom)
{
    ScreenMetrics m = {112, 27, 4, 19, 1024, 768};
    FitResult fit;
    if (FitToScreen(width, height, zoom, ScreenLimitsOf(1, m), &fit) != 0) return 0;
    // The cast widens the whole product, so large sizes cannot wrap. By this rule alone 23170 x
    // 23170 passes (2147395600 bytes) and 23171 x 23171 does not (2147580964).
    return (long long)width * height * 4 <= 0x7FFFFFFFLL;
}

inline int SlotFits(int index, int width, int height)
{
    // A slot in use is judged by its own zoom; these defaults serve free slots and indexes outside
    // the table, which are not looked up in it.
    int zoom = index == WORK_SLOT ? 10 : 100;
    if (index >= 0 && index < ZUL_MAX_IMAGES && ZUL_ImageSlots[index].used) zoom = ZUL_ImageSlots[index].zoom;
    return Fits(width, height, zoom);
}

inline int MakeImage(int index, const char *name, int x, int y, int width, int height, int bits)
{
    if (index < 0 || index >= ZUL_MAX_IMAGES) return 4;
    if (ZUL_ImageSlots[index].used) return 1;
    // Comes after the index and occupancy checks, so a forced failure does not hide their results
    // 4 and 1.
    if (W().failCreate) return W().failCreate;
    if (width < 1) width = 1;
    if (height < 1) height = 1;
    ImageRecord &r = W().images[index];
    // 32-bit images take a word per pixel. 8-bit rows are padded to a multiple of 4 bytes: 5 x 3
    // gives rows of 8, 24 bytes in all, hence 6 words.
    size_t words = bits == 32 ? (size_t)width * height : ((size_t)((width + 3) & ~3) * height + 3) / 4;
    r.pixels.assign(words, 0u);
    r.name = name ? name : "";
    r.x = x;
    r.y = y;
    ImageSlot &s = ZUL_ImageSlots[index];
    s.bits = bits;
    s.width = width;
    s.height = height;
    s.zoom = 100;
    // Taken after the assign, which may move the memory. Both tables get the same block, whatever
    // the depth.
    ZUL_Pixels32[index] = r.pixels.data();
    ZUL_Pixels8[index] = reinterpret_cast<unsigned char *>(r.pixels.data());
    s.used = 1;
    return 0;
}

inline int Select(int index)
{
    if (index < 0 || index >= ZUL_MAX_IMAGES || !ZUL_ImageSlots[index].used) return 1;
    // Shifts entries 0 to 6 up by one, dropping the oldest; the ranges overlap, hence memmove.
    // With current image 2 and history 5, 3, selecting 4 leaves history 2, 5, 3.
    std::memmove(ZUL_ImageHistory + 1, ZUL_ImageHistory, 7 * sizeof(int));
    ZUL_ImageHistory[0] = ZUL_CurrentImage;
    ZUL_CurrentImage = index;
    return 0;
}

// The call is logged before any check, so refused creations show in calls too. The image becomes
// current only on success; zoom enters the fit check alone, as MakeImage starts each slot at 100.
inline int Create(int index, const char *name, int x, int y, int width, int height, int zoom)
{
    W().calls.push_back("create " + std::to_string(index) + " " + std::to_string(width) + "x" +
                        std::to_string(height));
    if (!Fits(width, height, zoom)) return 2;
    int r = MakeImage(index, name, x, y, width, height, 32);
    if (r == 0) Select(index);
    return r;
}

// Leaves the current image and the history alone, so ZUL_CurrentImage can still name the freed
// slot.
inline int Destroy(int index)
{
    W().calls.push_back("destroy " + std::to_string(index));
    if (index < 0 || index >= ZUL_MAX_IMAGES || !ZUL_ImageSlots[index].used) return 1;
    FreeSlot(index);
    return 0;
}

inline int Resize(int index, int width, int height)
{
    W().calls.push_back("resize " + std::to_string(index) + " " + std::to_string(width) + "x" +
                        std::to_string(height));
    if (index < 0 || index >= ZUL_MAX_IMAGES || !ZUL_ImageSlots[index].used) return 1;
    if (!SlotFits(index, width, height)) return 2;   // refused before anything is destroyed
    // Name and position are carried over to the new image; its pixels start at zero.
    ImageRecord old = W().images[index];
    int bits = ZUL_ImageSlots[index].bits;
    // MakeImage refuses a used slot, so the old image must go first. If failCreate is set, the
    // slot therefore stays free and that code is returned.
    FreeSlot(index);
    int r = MakeImage(index, old.name.c_str(), old.x, old.y, width, height, bits);
    if (r == 0) Select(index);
    return r;
}

inline int Update(int index)
{
    W().calls.push_back("update " + std::to_string(index));
    return index >= 0 && index < ZUL_MAX_IMAGES && ZUL_ImageSlots[index].used ? 0 : 1;
}

inline int Save(int width, int height, int format, const char *path)
{
    W().saves.push_back({width, height, format, ZUL_CurrentImage, path});
    return 0;
}

// The index is not checked, so it must lie within the table. A freed slot still reports its last
// position.
inline int Position(int index, int *x, int *y)
{
    *x = W().images[index].x;
    *y = W().images[index].y;
    return 0;
}

inline void Move(int index, int x, int y)
{
    W().calls.push_back("move " + std::to_string(index) + " " + std::to_string(x) + "," + std::to_string(y));
    W().images[index].x = x;
    W().images[index].y = y;
}

// Until an input box is opened no item is valid: the setters then do nothing and the getters give
// 0.
inline int ItemValid(int item) { return W().inputBoxOpen && item >= 0 && item < W().inputBoxItems; }

inline void SetInt(int item, int value)
{
    if (ItemValid(item)) W().fields[item] = std::to_string(value);
}

inline void SetDouble(int item, double value)
{
    char text[64];
    // The value is kept as text only, so GetDouble returns what that text reads back as, not the
    // double passed in.
    FormatDouble10(value, text, sizeof text);
    if (ItemValid(item)) W().fields[item] = text;
}

inline int GetInt(int item) { return ItemValid(item) ? ReadDecimalInt(W().fields[item].c_str()) : 0; }

inline double GetDouble(int item) { return ItemValid(item) ? ReadDecimalDouble(W().fields[item].c_str()) : 0.0; }

inline void SetItemTitle(int item, const char *text)
{
    if (ItemValid(item)) W().itemTitles[item] = text;
}

// Reading takes the presses: with 3 stored, the first call returns 3 and the next 0. A button
// outside the open box gives 0 and keeps its count.
inline int Pressed(int button)
{
    if (!W().buttonBoxOpen || button < 0 || button >= W().buttonCount) return 0;
    int n = W().presses[button];
    W().presses[button] = 0;
    return n;
}

inline void SetButtonTitle(int button, const char *text)
{
    if (W().buttonBoxOpen && button >= 0 && button < W().buttonCount) W().buttonTitles[button] = text;
}

inline void Print(const char *text)
{
    ++W().prints;
    W().text += text;
}

inline void Pump()
{
    ++W().pumps;
    // Calling an empty std::function would throw. pumps is already raised here, so a handler can
    // act on a chosen pump, the first being 1.
    if (W().onPump) W().onPump();
}

// Fresh framework tables and composer state, with the fake calls installed
// and the composer's setup run.
inline void Reset()
{
    for (int i = 0; i < ZUL_MAX_IMAGES; ++i) {
        FreeSlot(i);
        ZUL_ImageSlots[i] = ImageSlot();
        ZUL_Pixels32[i] = nullptr;
        ZUL_Pixels8[i] = nullptr;
    }
    ZUL_CurrentImage = 0;
    std::memset(ZUL_ImageHistory, 0, sizeof ZUL_ImageHistory);
    World &w = W();
    for (auto &f : w.fields) f.clear();
    for (auto &t : w.itemTitles) t.clear();
    for (auto &t : w.buttonTitles) t.clear();
    std::memset(w.presses, 0, sizeof w.presses);
    w.inputBoxOpen = w.buttonBoxOpen = 0;
    w.inputBoxItems = w.buttonCount = 0;
    w.text.clear();
    w.clears = w.prints = w.pumps = 0;
    w.pauses.clear();
    w.saves.clear();
    w.calls.clear();
    w.stop = 0;
    w.counter = 0;
    w.counterStep = 1;
    w.onPump = nullptr;
    // Cleared before the setup runs, so that a failure forced by an earlier test cannot reach
    // images made there.
    w.failCreate = 0;

    ComposerHost &h = ComposerCalls;
    h.openTextWindow = [](int, int, int, int, int) { return 0; };
    // A box of 4 columns and 5 rows accepts buttons 0 to 19.
    h.openButtonBox = [](int, int, int columns, int rows) {
        W().buttonBoxOpen = 1;
        W().buttonCount = columns * rows;
    };
    h.setButtonBoxTitle = SetButtonTitle;
    h.openInputBox = [](int, int, int items) {
        W().inputBoxOpen = 1;
        W().inputBoxItems = items;
    };
    h.setInputBoxTitle = SetItemTitle;
    h.setInputBoxInt = SetInt;
    h.setInputBoxDouble = SetDouble;
    h.getInputBoxInt = GetInt;
    h.getInputBoxDouble = GetDouble;
    h.buttonPressed = Pressed;
    h.print = Print;
    h.clearTextWindow = [] {
        ++W().clears;
        W().text.clear();
    };
    h.pause = [](const char *text) { W().pauses.push_back(text); };
    h.createImage = Create;
    h.destroyImage = Destroy;
    h.selectImage = Select;
    h.updateImage = Update;
    h.resizeImage = Resize;
    h.saveImage = Save;
    h.windowPosition = Position;
    h.moveWindow = Move;
    h.imageFits = SlotFits;
    h.pumpMessages = Pump;
    h.stopRequested = [] { return W().stop; };
    // The counter advances before it is returned, so the first read after it is zeroed gives 1. At
    // the frequency of 1000 below, a counterStep of 250 makes each read a quarter of a second
    // later.
    h.performanceCounter = [] { return W().counter += W().counterStep; };
    h.performanceFrequency = []() -> long long { return 1000; };
    RunComposerSetup();
    // Cleared after the setup, so a test starts with no resize pending whatever the setup left.
    Composer.resizePending = 0;
}

// A 32-bit source picture in slot 0 whose every pixel tells its position.
inline unsigned SourceColor(int x, int y) { return 0xFF000000u | ((unsigned)(y & 0x3FF) << 14) | (unsigned)(x & 0x3FFF); }

inline void DropSource(int width, int height)
{
    // Goes past Create, so nothing is logged, checked for fit or selected. The slot must be free,
    // or the old image stays and the loop writes into it. The pixel at x 3, y 2 becomes
    // 0xFF008003.
    MakeImage(SOURCE_SLOT, "000 pair.bmp", 0, 0, width, height, 32);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) ZUL_Pixels32[SOURCE_SLOT][x + y * width] = SourceColor(x, y);
}

// The view table as built (no pos, gap or reverse), VIEW_TABLE_SIZE entries.
inline void BuildViewTable(double pitch, int viewNum, int *table)
{
    // One picture of 1 x 1. The table must have room for VIEW_TABLE_SIZE entries, the size passed
    // on below.
    ComposeSettings s = {pitch, 1, 1, 1, viewNum, 0, 0, 0, 0, 0};
    BuildComposeViews(s, viewNum, table, VIEW_TABLE_SIZE);
}

// For 32-bit slots only, whose rows lie width words apart; the position is not checked.
inline unsigned Pixel(int slot, int x, int y) { return ZUL_Pixels32[slot][x + y * ZUL_ImageSlots[slot].width]; }

} // namespace fake

#endif
