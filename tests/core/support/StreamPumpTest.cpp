/*
 * Exercises StreamPump, which takes values from a stream and hands each one to a value callback on
 * the given executor. Once the stream ends, it calls an end callback a single time. With
 * ManualExecutor, queued work runs only when drain() is called, so the tests can compare the state
 * before and after each drain. The last test instead runs the pump on a SerialQueue thread and
 * feeds it from several producer threads at once.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <future>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "core/store/StoreStream.h"
#include "core/support/AsyncStream.h"
#include "core/support/SerialQueue.h"
#include "core/support/SerialQueueExecutor.h"
#include "core/support/StreamPump.h"

using namespace vantorel;
using namespace std::chrono_literals;

namespace {
using Ints = AsyncStream<int>;

// Records what the callbacks saw: the values in arrival order and how many times the end callback
// ran.
struct Seen {
    std::vector<int> values;
    int ends = 0;
};
} // namespace

TEST(StreamPump, TakesValuesInOrderOnTheExecutorAndCoalescesDrains) {
    ManualExecutor executor;
    auto [stream, producer] = Ints::make();
    // This value is yielded before the pump exists, and the pump must still deliver it rather than
    // starting from later values only.
    producer.yield(1); // before the pump: taken too
    Seen seen;
    StreamPump<Ints> pump(std::move(stream), executor, [&](int v) { seen.values.push_back(v); },
                          [&](Ints&) { ++seen.ends; });
    for (int i = 2; i <= 50; ++i) producer.yield(i);
    // Nothing runs on the producer's side; one drain takes everything there is.
    EXPECT_TRUE(seen.values.empty());
    // Fifty yields left a single queued task, so the pump schedules one drain while one is pending
    // instead of one task per value.
    EXPECT_EQ(executor.pending(), 1u);
    executor.drain();
    std::vector<int> expected;
    for (int i = 1; i <= 50; ++i) expected.push_back(i);
    EXPECT_EQ(seen.values, expected);

    producer.yield(51);
    // The test yields and then finishes before draining, and that one drain must deliver 51 before
    // it reports the end.
    producer.finish();
    executor.drain();
    EXPECT_EQ(seen.values.back(), 51); // the value just before the end is not lost
    EXPECT_EQ(seen.ends, 1);
    // A yield after finish is dropped, and the end callback does not run a second time.
    producer.yield(52); // after the end: dropped
    executor.drain();
    EXPECT_EQ(seen.values.back(), 51);
    EXPECT_EQ(seen.ends, 1);
}

TEST(StreamPump, StopEndsTheStreamWithoutTellingTheEnd) {
    ManualExecutor executor;
    auto [stream, producer] = Ints::make();
    Seen seen;
    StreamPump<Ints> pump(std::move(stream), executor, [&](int v) { seen.values.push_back(v); },
                          [&](Ints&) { ++seen.ends; });
    producer.yield(1); // queued, not yet taken
    // Calling stop() before the drain means the queued value 1 is never delivered and no end is
    // reported.
    pump.stop();
    executor.drain();
    EXPECT_TRUE(seen.values.empty());
    EXPECT_EQ(seen.ends, 0);
    // Stopping also finishes the stream from the consumer's side, so isFinished turns true and
    // later yields return false.
    EXPECT_TRUE(producer.isFinished()); // the producer hears it is no longer listened to
    EXPECT_FALSE(producer.yield(2));
}

TEST(StreamPump, AFailedStoreStreamEndsWithItsError) {
    ManualExecutor executor;
    auto state = std::make_shared<StoreStream<int>::State>();
    // The StoreStream sits over a shared State that the test drives directly through offer and
    // fail; its Subscription is default-constructed.
    StoreStream<int> stream(state, Subscription{});
    Seen seen;
    std::string error;
    StreamPump<StoreStream<int>> pump(std::move(stream), executor, [&](int v) { seen.values.push_back(v); },
                                      [&](StoreStream<int>& s) {
                                          ++seen.ends;
                                          // The end callback reads the failure reason from the
                                          // stream, and value_or leaves an empty string when no
                                          // reason was set.
                                          error = s.error().value_or("");
                                      });
    state->offer(1);
    // Offering a value equal to the last one yields nothing new, which is why the expected list is
    // {1, 2}.
    state->offer(1); // unchanged: not offered again
    state->offer(2);
    state->fail("disk I/O error");
    executor.drain();
    EXPECT_EQ(seen.values, (std::vector<int>{1, 2}));
    EXPECT_EQ(seen.ends, 1);
    EXPECT_EQ(error, "disk I/O error");
}

// Producers on several threads, the pump on a real thread: every value
// arrives once, in each producer's order.
TEST(StreamPump, ManyProducersOneQueue) {
    SerialQueue thread("pump-test");
    SerialQueueExecutor queue(thread);
    auto [stream, producer] = Ints::make();
    std::mutex mutex;
    std::vector<int> got;
    std::promise<void> finished;
    StreamPump<Ints> pump(
        std::move(stream), queue,
        [&](int v) {
            std::lock_guard lock(mutex);
            got.push_back(v);
        },
        [&](Ints&) { finished.set_value(); });
    constexpr int perThread = 2000;
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t)
        threads.emplace_back([&, t, p = producer] {
            for (int i = 0; i < perThread; ++i) p.yield(t * perThread + i);
        });
    for (auto& t : threads) t.join();
    // finish is called only after every producer thread has joined, so no value can be yielded
    // after the end.
    producer.finish();
    // The test waits, with a generous limit, for the end callback before it reads got.
    ASSERT_EQ(finished.get_future().wait_for(60s), std::future_status::ready);
    std::lock_guard lock(mutex);
    ASSERT_EQ(got.size(), 4u * perThread);
    std::vector<int> last(4, -1);
    for (int v : got) {
        // Within each producer the positions must strictly rise, and together with the total count
        // this shows every value arrived once and in order. For example, 4005 belongs to producer
        // 2 at position 5.
        EXPECT_GT(v % perThread, last[v / perThread]);
        last[v / perThread] = v % perThread;
    }
}
