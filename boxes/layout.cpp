// Layout arithmetic of the input box and the button box.  Platform-free.
#include "boxes/layout.h"

namespace {

// Needs low <= high; ButtonCellAt rejects empty grids first, so its upper bound columns - 1 is
// never negative.
int Clamp(int v, int low, int high)
{
    return v < low ? low : v > high ? high : v;
}

int AtLeastOne(int v)
{
    return v < 1 ? 1 : v;
}

// Virtual-key codes the button box decodes.
const int KEY_0 = 0x30, KEY_9 = 0x39;
const int KEY_NUMPAD0 = 0x60, KEY_NUMPAD9 = 0x69;

} // namespace

int ClampInputBoxItems(int items)
{
    return Clamp(items, 1, INPUT_BOX_MAX_ITEMS);
}

int InputBoxClientWidth(int labelWidth, int fieldWidth)
{
    // The 12 is 4 left of the label, 4 between the columns and 4 right of the field: 80 + 70 + 12
    // = 162 by default.
    return labelWidth + fieldWidth + 12;
}

int InputBoxClientHeight(int items)
{
    // The last field ends at 28 * items, which leaves 2 pixels below it.
    return INPUT_BOX_ROW_HEIGHT * items + 2;
}

BoxRect InputBoxLabelRect(int labelWidth, int item)
{
    // The extra 3 sets a label lower than its field: item 0 has its label at y 7 and its field at
    // y 4.
    return {4, 4 + INPUT_BOX_ROW_HEIGHT * item + 3, labelWidth, INPUT_BOX_CONTROL_HEIGHT};
}

BoxRect InputBoxFieldRect(int labelWidth, int fieldWidth, int item)
{
    return {labelWidth + 8, 4 + INPUT_BOX_ROW_HEIGHT * item, fieldWidth, INPUT_BOX_CONTROL_HEIGHT};
}

void RelayoutInputBoxColumns(int sizingEdge, int clientWidth, int *labelWidth, int *fieldWidth)
{
    bool leftEdge = sizingEdge == SIZING_EDGE_LEFT || sizingEdge == SIZING_EDGE_TOPLEFT ||
                    sizingEdge == SIZING_EDGE_BOTTOMLEFT;
    // Inverts InputBoxClientWidth for one column while the other keeps its width: client width 200
    // with label 80 gives field 108. Edge 0, before any drag, takes the field branch.
    if (leftEdge) {
        *labelWidth = AtLeastOne(clientWidth - *fieldWidth - 12);
    } else {
        *fieldWidth = AtLeastOne(clientWidth - *labelWidth - 12);
    }
}

int InputBoxItemAt(int clientY)
{
    // The result has no upper bound; RenameInputBoxItem checks it through IsInputBoxItem before
    // touching a label.
    return clientY / INPUT_BOX_ROW_HEIGHT;
}

int ClampInputBoxColumnWidth(int width)
{
    return Clamp(width, 1, BOX_MAX_EXTENT);
}

int ButtonGridAccepted(int columns, int rows)
{
    if (columns <= 0 || rows <= 0) return 0;
    // Both are positive ints, so the product cannot overflow a long long.
    return (long long)columns * rows <= BUTTON_BOX_MAX_BUTTONS ? 1 : 0;
}

int ButtonBoxClientWidth(int columns, int buttonWidth)
{
    return columns * (buttonWidth + BUTTON_BOX_GAP) + BUTTON_BOX_GAP;
}

int ButtonBoxClientHeight(int rows, int buttonHeight)
{
    return rows * (buttonHeight + BUTTON_BOX_GAP) + BUTTON_BOX_GAP;
}

BoxRect ButtonRect(int columns, int buttonWidth, int buttonHeight, int button)
{
    if (columns <= 0) return {0, 0, 0, 0};
    int column = button % columns;
    int row = button / columns;
    // With 4 columns and the default size, button 5 is in column 1, row 1, at x 106, y 34.
    return {column * (buttonWidth + BUTTON_BOX_GAP) + BUTTON_BOX_GAP,
            row * (buttonHeight + BUTTON_BOX_GAP) + BUTTON_BOX_GAP, buttonWidth, buttonHeight};
}

int ButtonCellAt(int x, int y, int columns, int rows, int buttonWidth, int buttonHeight)
{
    if (columns <= 0 || rows <= 0) return 0;
    // A cell includes the gap to its left, so at width 98 x 0..101 is column 0. The clamp puts the
    // last gap into the last column.
    int column = Clamp(x / (buttonWidth + BUTTON_BOX_GAP), 0, columns - 1);
    int row = Clamp(y / (buttonHeight + BUTTON_BOX_GAP), 0, rows - 1);
    return row * columns + column;
}

// Inverts the client size formulas; the division's remainder stays as spare space at the right and
// bottom. Width 415 with 4 columns gives (415 - 16 - 4) / 4 = 98.
void RelayoutButtonSize(int clientWidth, int clientHeight, int columns, int rows,
                        int *buttonWidth, int *buttonHeight)
{
    if (columns <= 0 || rows <= 0) return;
    *buttonWidth = AtLeastOne(clientWidth - BUTTON_BOX_GAP * columns - BUTTON_BOX_GAP) / columns;
    *buttonHeight = AtLeastOne(clientHeight - BUTTON_BOX_GAP * rows - BUTTON_BOX_GAP) / rows;
}

int ClampButtonBoxExtent(int extent)
{
    return Clamp(extent, 0, BOX_MAX_EXTENT);
}

int DigitKeyButton(int virtualKey)
{
    if (virtualKey >= KEY_0 && virtualKey <= KEY_9) return virtualKey - KEY_0;
    if (virtualKey >= KEY_NUMPAD0 && virtualKey <= KEY_NUMPAD9) return virtualKey - KEY_NUMPAD0;
    // CountPress ignores the -1.
    return -1;
}
