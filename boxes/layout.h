// Layout arithmetic of the input box and the button box: sizes, positions,
// the column and grid rules and the key decoding.  Platform-free.
#ifndef ZUL_BOXES_LAYOUT_H
#define ZUL_BOXES_LAYOUT_H

enum {
    INPUT_BOX_MAX_ITEMS = 30,
    INPUT_BOX_ROW_HEIGHT = 28,
    INPUT_BOX_CONTROL_HEIGHT = 24,
    INPUT_BOX_VALUE_SIZE = 256,      // bytes of one value string
    INPUT_BOX_DEFAULT_LABEL_WIDTH = 80,
    INPUT_BOX_DEFAULT_FIELD_WIDTH = 70,
    BUTTON_BOX_MAX_BUTTONS = 256,
    BUTTON_BOX_GAP = 4,
    BUTTON_BOX_DEFAULT_WIDTH = 98,
    BUTTON_BOX_DEFAULT_HEIGHT = 26,
    // Largest width or height the resize calls accept; keeps every sum of
    // the layout far inside int and inside what a window can be.
    BOX_MAX_EXTENT = 16000,
};

// Sizing edge codes (the WMSZ_ values).
enum {
    SIZING_EDGE_LEFT = 1,
    SIZING_EDGE_TOPLEFT = 4,
    SIZING_EDGE_BOTTOMLEFT = 7,
};

struct BoxRect {
    int x, y, width, height;
};

// ---- Input box ----

// Items clamped to 1..30.
int ClampInputBoxItems(int items);
int InputBoxClientWidth(int labelWidth, int fieldWidth);
int InputBoxClientHeight(int items);
BoxRect InputBoxLabelRect(int labelWidth, int item);
BoxRect InputBoxFieldRect(int labelWidth, int fieldWidth, int item);
// New column widths for a client width after sizing from edge: a left edge
// moves the label column, every other edge the field column.
void RelayoutInputBoxColumns(int sizingEdge, int clientWidth, int *labelWidth, int *fieldWidth);
// Item row under a client y (the strip below the last row gives the count).
int InputBoxItemAt(int clientY);
// A column width as ZUL_ResizeInputBox takes it: 1..BOX_MAX_EXTENT.
int ClampInputBoxColumnWidth(int width);

// ---- Button box ----

// 1 when a grid of columns x rows may be opened (both positive, at most 256).
int ButtonGridAccepted(int columns, int rows);
int ButtonBoxClientWidth(int columns, int buttonWidth);
int ButtonBoxClientHeight(int rows, int buttonHeight);
BoxRect ButtonRect(int columns, int buttonWidth, int buttonHeight, int button);
// Button of the grid cell under a client point, clamped into the grid.
int ButtonCellAt(int x, int y, int columns, int rows, int buttonWidth, int buttonHeight);
// Button size for a client size: max(1, w - 4 c - 4) / c, and the same for rows.
void RelayoutButtonSize(int clientWidth, int clientHeight, int columns, int rows,
                        int *buttonWidth, int *buttonHeight);
// A client extent as ZUL_ResizeButtonBox takes it: 0..BOX_MAX_EXTENT.
int ClampButtonBoxExtent(int extent);

// Button pressed by a virtual key: "0".."9" and keypad 0..9 give 0..9;
// -1 for every other key.
int DigitKeyButton(int virtualKey);

#endif
