// The key queue of line input: a ring of 256 UTF-16 characters filled by the
// text windows' WM_CHAR handler and emptied by the waiting line input.
// Platform-free; the caller serialises Put and Take.
#ifndef ZUL_KEYQUEUE_H
#define ZUL_KEYQUEUE_H

#include <cstdint>

enum { KEY_QUEUE_SIZE = 256 };

struct KeyQueue {
    uint16_t chars[KEY_QUEUE_SIZE];
    int writeIndex;     // 0..255
    int readIndex;      // -1 when empty
};

void ResetKeyQueue(KeyQueue *queue);
// Stores c; 0 when the queue is full and c is dropped, else 1.
int PutKey(KeyQueue *queue, uint16_t c);
// The oldest character, or 0 when nothing is queued.
uint16_t TakeKey(KeyQueue *queue);

#endif
