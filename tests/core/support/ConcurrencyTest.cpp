/*
 * Tests the concurrency helpers the store relies on: SerialQueue ordering, blocking sync and
 * nested calls, and Observable change notification with subscription lifetime. It also covers
 * Channel hand-off between threads, ManualExecutor draining and AsyncStream termination through
 * its closer.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

#include "core/support/AsyncStream.h"
#include "core/support/Channel.h"
#include "core/support/Executor.h"
#include "core/support/Observable.h"
#include "core/support/SerialQueue.h"

using namespace vantorel;

TEST(SerialQueue, RunsInSubmissionOrderOnOneThread) {
    std::vector<int> seen;
    std::thread::id worker;
    bool oneThread = true;
    {
        SerialQueue q("vantorel.test");
        for (int i = 0; i < 1000; ++i)
            q.async([&, i] {
                if (i == 0) worker = std::this_thread::get_id();
                oneThread = oneThread && worker == std::this_thread::get_id();
                seen.push_back(i);
            });
    } // destructor drains
    ASSERT_EQ(seen.size(), 1000u);
    for (int i = 0; i < 1000; ++i) ASSERT_EQ(seen[i], i);
    EXPECT_TRUE(oneThread);
}

TEST(SerialQueue, SyncFromManyThreadsIsSerialised) {
    SerialQueue q("vantorel.test.sync");
    int counter = 0; // unguarded on purpose: only the queue touches it
    std::vector<std::thread> threads;
    for (int t = 0; t < 8; ++t)
        threads.emplace_back([&] {
            // Eight threads times 500 increments must add up to exactly 4000.
            for (int i = 0; i < 500; ++i) q.sync([&] { ++counter; });
        });
    for (auto& t : threads) t.join();
    EXPECT_EQ(q.sync([&] { return counter; }), 4000);
}

TEST(SerialQueue, SyncInsideTheQueueRunsInline) {
    SerialQueue q("vantorel.test.nested");
    // The inner sync runs inline on the queue's own thread instead of waiting behind the outer
    // task; 7 plus 1 gives 8.
    const int v = q.sync([&] { return q.sync([] { return 7; }) + 1; });
    EXPECT_EQ(v, 8);
}

TEST(SerialQueue, SyncPropagatesExceptions) {
    SerialQueue q("vantorel.test.throw");
    EXPECT_THROW(q.sync([]() -> int { throw std::runtime_error("boom"); }), std::runtime_error);
    // The exception reached the caller, and the queue still runs work.
    EXPECT_EQ(q.sync([] { return 1; }), 1); // still alive
}

TEST(Observable, SilentOnEqualValue) {
    Observable<int> o(1);
    std::vector<int> heard;
    auto sub = o.subscribe([&](const int& v) { heard.push_back(v); });
    // set reports whether the value changed. Only changes reach subscribers, and subscribing does
    // not replay the initial 1.
    EXPECT_FALSE(o.set(1));
    EXPECT_TRUE(o.set(2));
    EXPECT_FALSE(o.set(2));
    EXPECT_TRUE(o.set(3));
    EXPECT_EQ(heard, (std::vector<int>{2, 3}));
    // After reset, the handler gets nothing more.
    sub.reset();
    o.set(4);
    EXPECT_EQ(heard.size(), 2u);
}

TEST(Observable, SubscriptionMayOutliveTheObservable) {
    Subscription sub;
    {
        Observable<std::string> o;
        sub = o.subscribe([](const std::string&) {});
    }
    sub.reset(); // must not touch freed memory (ASan would say)
}

TEST(Channel, DeliversAcrossThreadsAndDrainsAfterClose) {
    Channel<int> ch;
    std::thread producer([&] {
        for (int i = 0; i < 100; ++i) ch.send(i);
        ch.close();
    });
    int sum = 0, count = 0;
    // receive yields values until the channel is closed and drained, then empty; 0 through 99 sum
    // to 4950.
    while (auto v = ch.receive()) {
        sum += *v;
        ++count;
    }
    producer.join();
    EXPECT_EQ(count, 100);
    EXPECT_EQ(sum, 4950);
    // A closed channel refuses further sends.
    EXPECT_FALSE(ch.send(1));
}

TEST(ManualExecutor, DrainsTasksPostedByTasks) {
    ManualExecutor ex;
    std::vector<int> order;
    ex.post([&] {
        order.push_back(1);
        // A task posted during the drain runs in the same drain, after the already queued task 2.
        ex.post([&] { order.push_back(3); });
    });
    ex.post([&] { order.push_back(2); });
    // drain returns how many tasks it ran.
    EXPECT_EQ(ex.drain(), 3u);
    EXPECT_EQ(order, (std::vector<int>{1, 2, 3}));
}

// Listener threads block in next() and rely on the closer to wake them on stop.
TEST(AsyncStream, CloserWakesABlockedConsumerAndOutlivesTheStream) {
    auto [stream, continuation] = AsyncStream<int>::make();
    auto closer = stream.closer();
    bool terminated = false;
    continuation.setOnTermination([&] { terminated = true; });
    std::atomic<int> received{0};
    std::thread consumer([&, s = std::move(stream)]() mutable {
        while (s.next()) received.fetch_add(1);
    });
    continuation.yield(1);
    while (received.load() < 1) std::this_thread::yield();
    closer.close();
    consumer.join(); // hangs here if the closer does not wake next()
    EXPECT_EQ(received.load(), 1);
    // Closing through the closer runs the continuation's termination handler.
    EXPECT_TRUE(terminated);
    // Yielding after termination is refused.
    EXPECT_FALSE(continuation.yield(2));
    closer.close(); // the stream is gone: nothing happens
    StreamCloser{}.close();
}
