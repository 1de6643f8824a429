// Sealing many plans at once: the same plans as one at a time, and nothing
// kept where one of them fails.

#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "uParallelSeal.h"
#include "uSealedPlan.h"

namespace {

// Password and envelope bytes of one plan stay together, so a test can open plan i again and also
// try its bytes with the password of another plan.
struct TSealed {
    std::string Password;
    std::string Bytes;
};

// 40 plans sealed on `threads` threads, each with its own password and
// document.
std::vector<TSealed> SealStaff(unsigned threads)
{
    // Sized before the threads start: each task writes to its own element i alone, and the vector
    // does not reallocate under them.
    std::vector<TSealed> staff(40);
    RunInParallel(staff.size(), threads, [&](std::size_t i) {
        staff[i].Password = "haslo-" + std::to_string(i);
        auto envelope = TSealedEnvelope::ForPassword(staff[i].Password, std::nullopt, LeastSealCost);
        // A throw, not a gtest assertion, ends the task: RunInParallel hands it on to its caller,
        // as the second test checks.
        if (!envelope || !envelope->Close("<PLAN>" + std::to_string(i) + "</PLAN>", staff[i].Bytes))
            throw std::runtime_error("cannot seal");
    });
    return staff;
}

}  // namespace

TEST(ParallelSeal, TwoThreadsSealTheSamePlansAsOne)
{
    ASSERT_TRUE(InstallSealedPlans());
    const auto one = SealStaff(1), two = SealStaff(2);
    ASSERT_EQ(one.size(), two.size());
    for (std::size_t i = 0; i < one.size(); ++i) {
        SCOPED_TRACE(i);
        std::string fromOne, fromTwo;
        TSealedEnvelope a, b;
        EXPECT_EQ(a.Open(one[i].Bytes, {one[i].Password, {}}, fromOne), TEnvelopeStatus::Ok);
        EXPECT_EQ(b.Open(two[i].Bytes, {two[i].Password, {}}, fromTwo), TEnvelopeStatus::Ok);
        EXPECT_EQ(fromTwo, fromOne);
        EXPECT_EQ(fromTwo, "<PLAN>" + std::to_string(i) + "</PLAN>");
        // Another plan's password opens none.
        TSealedEnvelope c;
        std::string other;
        // The modulo pairs the last plan with the first: for i = 39 the password is that of plan
        // 0.
        EXPECT_NE(c.Open(two[i].Bytes, {two[(i + 1) % two.size()].Password, {}}, other), TEnvelopeStatus::Ok);
    }
}

TEST(ParallelSeal, AFailureStopsTheRestAndIsThrownOnceAllHaveStopped)
{
    for (const unsigned threads : {1u, 2u}) {
        SCOPED_TRACE(threads);
        // Atomics, because two threads may be in the task at once. The progress vector is plain,
        // so the test relies on its callback not being run by two threads together.
        std::atomic<int> started{0}, running{0};
        std::vector<std::size_t> progress;
        EXPECT_THROW(RunInParallel(
                         1000, threads,
                         [&](std::size_t i) {
                             ++started;
                             ++running;
                             const bool fails = i == 5;
                             // Lowered before the throw, so the failing task counts as finished
                             // too. A count other than 0 later means some task was still inside
                             // when the exception came out.
                             --running;
                             if (fails) throw std::runtime_error("no memory");
                         },
                         [&](std::size_t done) { progress.push_back(done); }),
                     std::runtime_error);
        EXPECT_EQ(running, 0);
        // One at a time, nothing starts after the failure.
        if (threads == 1) {
            // Tasks 0 to 5 have started when index 5 throws, which makes six. With two threads the
            // number depends on timing, so it is not checked.
            EXPECT_EQ(started, 6);
        }
        for (std::size_t k = 1; k < progress.size(); ++k) EXPECT_LE(progress[k - 1], progress[k]);
    }

    std::vector<std::size_t> all;
    RunInParallel(7, 3, [](std::size_t) {}, [&](std::size_t done) { all.push_back(done); });
    ASSERT_FALSE(all.empty());
    // Just the last report is fixed, 7 of 7; how many come before it is left open.
    EXPECT_EQ(all.back(), 7u);
    RunInParallel(0, 2, [](std::size_t) { FAIL() << "no task to run"; });
}

TEST(ParallelSeal, ThreadsAreBoundedByTheTasksAndTheMemory)
{
    EXPECT_EQ(ParallelSealThreads(1, 64 << 20), 1u);
    // No tasks still gives 1 and not 0, so the result can be used as a thread count as it is.
    EXPECT_EQ(ParallelSealThreads(0, 64 << 20), 1u);
    EXPECT_GE(ParallelSealThreads(1000, 64 << 20), 1u);
    // More memory per derivation than any machine has: one at a time.
    EXPECT_EQ(ParallelSealThreads(1000, std::uint64_t(1) << 60), 1u);
}
