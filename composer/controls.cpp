// The composer's parameters, its setup routine and the control pass that
// turns button presses and field edits into parameter changes.
#include "composer/run.h"

#include <climits>
#include <cmath>
#include <cstdio>

#if defined(__GNUC__) && defined(__i386__) && !defined(__SSE2_MATH__)
#pragma GCC target("sse2", "fpmath=sse")
#endif

ComposerParams Composer = {17.33, 800, 480, 2, 2, 0, 232, 0, 0, 0, 0,
                           800,   480, 2,   2, 17.33, 800, 480, 2, 2, 17.33, 0, 0, 0};

namespace {

const char *const ButtonTitles[18] = {
    "pitch-", "pitch+", "pitch-0.01", "pitch+0.01", "pitch-0.001", "pitch+0.001",
    "break",  "cap",    "pic-",       "pic+",       "view-",       "view+",
    "AA",     "reverse", "gap-",      "gap+",       "pos-",        "pos+",
};

const char *const ItemTitles[ITEM_COUNT] = {"Width", "Height", "Pic_num", "View_num", "Pitch"};

void SetInitialParameters()
{
    Composer.pitch = 17.33;
    Composer.width = 800;
    Composer.height = 480;
    Composer.picNum = 2;
    Composer.viewNum = 2;
    Composer.readPitch = Composer.seenPitch = Composer.pitch;
    Composer.readWidth = Composer.seenWidth = Composer.width;
    Composer.readHeight = Composer.seenHeight = Composer.height;
    Composer.readPicNum = Composer.seenPicNum = Composer.picNum;
    Composer.readViewNum = Composer.seenViewNum = Composer.viewNum;
    Composer.outputX = 0;
    Composer.outputY = 232;
    Composer.aa = Composer.reverse = Composer.gap = Composer.pos = 0;
}

// A pitch button: step, keep within 1..50 on the side of the step, and
// put the result into the Pitch field.
void StepPitch(double step)
{
    Composer.pitch += step;
    if (step < 0 && Composer.pitch < 1.0) Composer.pitch = 1.0;
    if (step > 0 && Composer.pitch > 50.0) Composer.pitch = 50.0;
    Composer.readPitch = Composer.seenPitch = Composer.pitch;
    ComposerCalls.setInputBoxDouble(ITEM_PITCH, Composer.pitch);
    ComposeOutput();
}

// pic+- and view+- put the new count into their field and compose; the last-
// seen copy keeps the previous read so the field polling acts on it again.
void UpdateCountField(int item, int value, int *readCopy, int *seenCopy)
{
    *seenCopy = *readCopy;
    *readCopy = value;
    ComposerCalls.setInputBoxInt(item, value);
    ComposeOutput();
}

void PrintImageRefusal(const char *title, int value, int picNum, int width, int height);

// count + step, held within the int range instead of overflowing.
int SaturatingAdd(int count, int step)
{
    if (step > 0 && count > INT_MAX - step) return INT_MAX;
    if (step < 0 && count < INT_MIN - step) return INT_MIN;
    return count + step;
}

// A count whose work image could not be made is refused like a typed one:
// one line says why and nothing is rebuilt.
void StepPicNum(int step)
{
    int next = SaturatingAdd(Composer.picNum, step);
    if (next < 2) next = 2;
    if (next != Composer.picNum && !ImagesCanBeMade(next, Composer.width, Composer.height)) {
        PrintImageRefusal("Pic_num", next, next, Composer.width, Composer.height);
        return;
    }
    Composer.picNum = next;
    UpdateCountField(ITEM_PIC_NUM, Composer.picNum, &Composer.readPicNum, &Composer.seenPicNum);
}

void StepViewNum(int step)
{
    Composer.viewNum = SaturatingAdd(Composer.viewNum, step);
    if (Composer.viewNum < 2) Composer.viewNum = 2;
    UpdateCountField(ITEM_VIEW_NUM, Composer.viewNum, &Composer.readViewNum, &Composer.seenViewNum);
}

void ToggleFlag(int *flag)
{
    *flag = *flag == 0 ? 1 : 0;
    ComposeOutput();
}

// AA changes how the work image is sampled: resample, then compose.
void ToggleAreaAverage()
{
    Composer.aa = Composer.aa == 0 ? 1 : 0;
    ResampleWorkImage();
    ComposerCalls.updateImage(WORK_SLOT);
    ComposeOutput();
}

void StepPos(int step)
{
    Composer.pos = SaturatingAdd(Composer.pos, step);
    ComposeOutput();
}

void StepGap(int step)
{
    Composer.gap = SaturatingAdd(Composer.gap, step);
    if (Composer.gap < 0) Composer.gap = 0;
    ComposeOutput();
}

// Runs the action of a pressed button; 1 when it ended the run.
int DoButton(int button)
{
    switch (button) {
    case BUTTON_PITCH_MINUS: StepPitch(-0.1); break;
    case BUTTON_PITCH_PLUS: StepPitch(0.1); break;
    case BUTTON_PITCH_MINUS_001: StepPitch(-0.01); break;
    case BUTTON_PITCH_PLUS_001: StepPitch(0.01); break;
    case BUTTON_PITCH_MINUS_0001: StepPitch(-0.001); break;
    case BUTTON_PITCH_PLUS_0001: StepPitch(0.001); break;
    case BUTTON_BREAK: EndComposerRun(); return 1;
    case BUTTON_CAP: CaptureOutput(); ComposeOutput(); break;
    case BUTTON_PIC_MINUS: StepPicNum(-1); break;
    case BUTTON_PIC_PLUS: StepPicNum(1); break;
    case BUTTON_VIEW_MINUS: StepViewNum(-1); break;
    case BUTTON_VIEW_PLUS: StepViewNum(1); break;
    case BUTTON_AA: ToggleAreaAverage(); break;
    case BUTTON_REVERSE: ToggleFlag(&Composer.reverse); break;
    case BUTTON_GAP_MINUS: StepGap(-1); break;
    case BUTTON_GAP_PLUS: StepGap(1); break;
    case BUTTON_POS_MINUS: StepPos(-1); break;
    case BUTTON_POS_PLUS: StepPos(1); break;
    default: ComposeOutput(); break;   // 18, 19 and any further button
    }
    return 0;
}

// A refused value: the read copy falls back to the last-seen value, which the
// field shows again.
void RefuseIntField(int item, int *readCopy, int seen)
{
    *readCopy = seen;
    ComposerCalls.setInputBoxInt(item, seen);
}

// One line in the text window saying why a typed value was refused: the work
// or output image it needs cannot be made.
void PrintImageRefusal(const char *title, int value, int picNum, int width, int height)
{
    char line[200];
    if (!WorkImageCanBeMade(picNum, width, height))
        std::snprintf(line, sizeof line, "%s %d refused: a %lld x %d work image cannot be made\n", title, value,
                      WorkImageWidth(picNum, width), height);
    else
        std::snprintf(line, sizeof line, "%s %d refused: a %d x %d output image cannot be made\n", title, value,
                      width, height);
    ComposerCalls.print(line);
}

void PollViewNumField()
{
    Composer.readViewNum = ComposerCalls.getInputBoxInt(ITEM_VIEW_NUM);
    if (Composer.readViewNum == Composer.seenViewNum) return;
    if (!CountAcceptable(Composer.readViewNum)) {
        RefuseIntField(ITEM_VIEW_NUM, &Composer.readViewNum, Composer.seenViewNum);
        return;
    }
    Composer.viewNum = Composer.readViewNum;
    ComposeOutput();
    Composer.seenViewNum = Composer.readViewNum;
}

void PollPicNumField()
{
    Composer.readPicNum = ComposerCalls.getInputBoxInt(ITEM_PIC_NUM);
    if (Composer.readPicNum == Composer.seenPicNum) return;
    if (!CountAcceptable(Composer.readPicNum)) {
        RefuseIntField(ITEM_PIC_NUM, &Composer.readPicNum, Composer.seenPicNum);
        return;
    }
    if (!ImagesCanBeMade(Composer.readPicNum, Composer.width, Composer.height)) {
        PrintImageRefusal("Pic_num", Composer.readPicNum, Composer.readPicNum, Composer.width, Composer.height);
        RefuseIntField(ITEM_PIC_NUM, &Composer.readPicNum, Composer.seenPicNum);
        return;
    }
    Composer.picNum = Composer.readPicNum;
    RebuildWorkImage();
    Composer.seenPicNum = Composer.readPicNum;
}

void PollPitchField()
{
    Composer.readPitch = ComposerCalls.getInputBoxDouble(ITEM_PITCH);
    if (Composer.readPitch == Composer.seenPitch) return;
    if (!PitchAcceptable(Composer.readPitch)) {
        Composer.readPitch = Composer.seenPitch;
        ComposerCalls.setInputBoxDouble(ITEM_PITCH, Composer.seenPitch);
        return;
    }
    Composer.pitch = Composer.readPitch;
    ComposeOutput();
    Composer.seenPitch = Composer.readPitch;
}

// Width and Height: an accepted value marks a resize for the end of the pass.
// A value whose work or output image cannot be made is refused like one above
// the limit, with a line that says why.
void PollDimensionField(int item, int limit, int *value, int *readCopy, int *seenCopy)
{
    *readCopy = ComposerCalls.getInputBoxInt(item);
    if (*readCopy == *seenCopy) return;
    if (!DimensionAcceptable(*readCopy, limit)) {
        RefuseIntField(item, readCopy, *seenCopy);
        return;
    }
    int width = item == ITEM_WIDTH ? *readCopy : Composer.width;
    int height = item == ITEM_HEIGHT ? *readCopy : Composer.height;
    if (!ImagesCanBeMade(Composer.picNum, width, height)) {
        PrintImageRefusal(ItemTitles[item], *readCopy, Composer.picNum, width, height);
        RefuseIntField(item, readCopy, *seenCopy);
        return;
    }
    *value = *seenCopy = *readCopy;
    Composer.resizePending = 1;
}

} // namespace

int DimensionAcceptable(int value, int limit) { return value >= 1 && value <= limit; }

int CountAcceptable(int value) { return value >= 1; }

int PitchAcceptable(double value) { return std::isfinite(value) && value > 0.0; }

void ReadRunParameters()
{
    int width = ComposerCalls.getInputBoxInt(ITEM_WIDTH);
    int height = ComposerCalls.getInputBoxInt(ITEM_HEIGHT);
    int picNum = ComposerCalls.getInputBoxInt(ITEM_PIC_NUM);
    // The three sizes together first; when their images cannot be made, each
    // one alone against the values in use.
    if (DimensionAcceptable(width, COMPOSER_MAX_WIDTH) && DimensionAcceptable(height, COMPOSER_MAX_HEIGHT) &&
        CountAcceptable(picNum) && ImagesCanBeMade(picNum, width, height)) {
        Composer.width = width;
        Composer.height = height;
        Composer.picNum = picNum;
    }
    if (DimensionAcceptable(width, COMPOSER_MAX_WIDTH) && ImagesCanBeMade(Composer.picNum, width, Composer.height))
        Composer.width = width;
    else ComposerCalls.setInputBoxInt(ITEM_WIDTH, Composer.width);

    if (DimensionAcceptable(height, COMPOSER_MAX_HEIGHT) && ImagesCanBeMade(Composer.picNum, Composer.width, height))
        Composer.height = height;
    else ComposerCalls.setInputBoxInt(ITEM_HEIGHT, Composer.height);

    if (CountAcceptable(picNum) && ImagesCanBeMade(picNum, Composer.width, Composer.height)) Composer.picNum = picNum;
    else ComposerCalls.setInputBoxInt(ITEM_PIC_NUM, Composer.picNum);

    int viewNum = ComposerCalls.getInputBoxInt(ITEM_VIEW_NUM);
    if (CountAcceptable(viewNum)) Composer.viewNum = viewNum;
    else ComposerCalls.setInputBoxInt(ITEM_VIEW_NUM, Composer.viewNum);

    double pitch = ComposerCalls.getInputBoxDouble(ITEM_PITCH);
    if (PitchAcceptable(pitch)) Composer.pitch = pitch;
    else ComposerCalls.setInputBoxDouble(ITEM_PITCH, Composer.pitch);
}

void RunComposerSetup()
{
    SetInitialParameters();
    ComposerCalls.openTextWindow(0, 0, 0, 198, 198);
    ComposerCalls.openButtonBox(206, 0, BUTTON_COLUMNS, BUTTON_ROWS);
    for (int i = 0; i < 18; ++i) ComposerCalls.setButtonBoxTitle(i, ButtonTitles[i]);
    ComposerCalls.openInputBox(422, 0, ITEM_COUNT);
    for (int i = 0; i < ITEM_COUNT; ++i) ComposerCalls.setInputBoxTitle(i, ItemTitles[i]);
    ComposerCalls.setInputBoxInt(ITEM_WIDTH, Composer.width);
    ComposerCalls.setInputBoxInt(ITEM_HEIGHT, Composer.height);
    ComposerCalls.setInputBoxInt(ITEM_PIC_NUM, Composer.picNum);
    ComposerCalls.setInputBoxInt(ITEM_VIEW_NUM, Composer.viewNum);
    ComposerCalls.setInputBoxDouble(ITEM_PITCH, Composer.pitch);
    ComposerCalls.setInputBoxTitle(5, "----");
    ComposerCalls.print("hello,there!\n");
}

int ComposerControlPass()
{
    for (int i = 0; i < BUTTONS_POLLED; ++i) {
        ComposerCalls.print("");
        if (ComposerCalls.buttonPressed(i) != 0 && DoButton(i)) return 1;
    }
    PollViewNumField();
    PollPicNumField();
    PollPitchField();
    PollDimensionField(ITEM_WIDTH, COMPOSER_MAX_WIDTH, &Composer.width, &Composer.readWidth, &Composer.seenWidth);
    PollDimensionField(ITEM_HEIGHT, COMPOSER_MAX_HEIGHT, &Composer.height, &Composer.readHeight,
                       &Composer.seenHeight);
    if (Composer.resizePending) {
        ResizeBothImages();
        ComposeOutput();
        Composer.resizePending = 0;
    }
    return 0;
}
