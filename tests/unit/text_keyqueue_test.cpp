// The key queue of line input: order, capacity, wrap-around.
#include <gtest/gtest.h>

#include "text/keyqueue.h"

namespace {

KeyQueue EmptyQueue()
{
    KeyQueue q;
    ResetKeyQueue(&q);
    return q;
}

TEST(KeyQueue, EmptyGivesZero)
{
    KeyQueue q = EmptyQueue();
    EXPECT_EQ(TakeKey(&q), 0);
    // A readIndex of -1 is the sign of an empty queue, here and again after the last character is
    // taken.
    EXPECT_EQ(q.readIndex, -1);
}

TEST(KeyQueue, FirstInFirstOut)
{
    KeyQueue q = EmptyQueue();
    PutKey(&q, 'a');
    PutKey(&q, 'b');
    PutKey(&q, 0x3042);
    EXPECT_EQ(TakeKey(&q), 'a');
    EXPECT_EQ(TakeKey(&q), 'b');
    EXPECT_EQ(TakeKey(&q), 0x3042);
    EXPECT_EQ(TakeKey(&q), 0);
    EXPECT_EQ(q.readIndex, -1);
}

TEST(KeyQueue, HoldsTwoHundredFiftySixAndDropsTheRest)
{
    KeyQueue q = EmptyQueue();
    // Values from 1000 up are all different and never 0, which TakeKey returns for an empty queue.
    for (int i = 0; i < 256; i++)
        EXPECT_EQ(PutKey(&q, static_cast<uint16_t>(1000 + i)), 1) << i;
    EXPECT_EQ(PutKey(&q, 'x'), 0);
    for (int i = 0; i < 256; i++)
        EXPECT_EQ(TakeKey(&q), 1000 + i) << i;
    EXPECT_EQ(TakeKey(&q), 0);
}

TEST(KeyQueue, WrapsAroundTheRing)
{
    KeyQueue q = EmptyQueue();
    // Three batches of 200 put 600 characters through 256 places, so places must be reused once
    // their characters are taken.
    for (int round = 0; round < 3; round++) {
        for (int i = 0; i < 200; i++)
            ASSERT_EQ(PutKey(&q, static_cast<uint16_t>(round * 1000 + i)), 1);
        for (int i = 0; i < 200; i++)
            ASSERT_EQ(TakeKey(&q), round * 1000 + i);
        ASSERT_EQ(TakeKey(&q), 0);
    }
    // Interleaved: room frees up as characters are taken.
    for (int i = 0; i < 256; i++)
        PutKey(&q, 'a');
    EXPECT_EQ(PutKey(&q, 'b'), 0);
    EXPECT_EQ(TakeKey(&q), 'a');
    EXPECT_EQ(PutKey(&q, 'b'), 1);
    // One of the 256 places went to 'b' after the first take, so 255 'a' must come out before it.
    for (int i = 0; i < 255; i++)
        EXPECT_EQ(TakeKey(&q), 'a');
    EXPECT_EQ(TakeKey(&q), 'b');
    EXPECT_EQ(TakeKey(&q), 0);
}

}  // namespace
