// The key queue of line input (see keyqueue.h).
#include "text/keyqueue.h"

void ResetKeyQueue(KeyQueue *queue)
{
    queue->writeIndex = 0;
    queue->readIndex = -1;
}

int PutKey(KeyQueue *queue, uint16_t c)
{
    // Equal indices mean full, because an empty queue has readIndex -1; all 256 places can hold
    // characters.
    if (queue->readIndex == queue->writeIndex)
        return 0;
    queue->chars[queue->writeIndex] = c;
    // Set before writeIndex advances, so that reading starts at c.
    if (queue->readIndex == -1)
        queue->readIndex = queue->writeIndex;
    queue->writeIndex = (queue->writeIndex + 1) % KEY_QUEUE_SIZE;
    return 1;
}

uint16_t TakeKey(KeyQueue *queue)
{
    if (queue->readIndex == -1)
        return 0;
    uint16_t c = queue->chars[queue->readIndex];
    queue->readIndex = (queue->readIndex + 1) % KEY_QUEUE_SIZE;
    // Left equal, the emptied queue would look full to PutKey.
    if (queue->readIndex == queue->writeIndex)
        queue->readIndex = -1;
    return c;
}
