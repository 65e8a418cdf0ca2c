// event.h -- a manual-reset event: stays set until reset, wakes every waiter
#pragma once

#include <condition_variable>
#include <cstdint>
#include <mutex>

namespace tarn {

class ManualResetEvent {
public:
    void Set()
    {
        {
            std::lock_guard lock(mutex);
            signalled = true;
        }
        changed.notify_all();
    }
    void Reset()
    {
        {
            std::lock_guard lock(mutex);
            signalled = false;
            ++resets;
        }
        changed.notify_all();
    }
    // Blocks until the event is set; returns at once while it stays set.
    void Wait()
    {
        std::unique_lock lock(mutex);
        changed.wait(lock, [this] { return signalled; });
    }
    bool IsSet()
    {
        std::lock_guard lock(mutex);
        return signalled;
    }
    // How often Reset was called so far.
    uint64_t Resets()
    {
        std::lock_guard lock(mutex);
        return resets;
    }
    // Blocks until Reset was called `count` times in all, or `cancelled()` holds when woken by Poke.
    template <typename Cancelled> void WaitForResets(uint64_t count, Cancelled cancelled)
    {
        std::unique_lock lock(mutex);
        changed.wait(lock, [&] { return resets >= count || cancelled(); });
    }
    // Wakes every waiter so that it looks at its cancel condition again.
    void Poke()
    {
        {
            std::lock_guard lock(mutex);
        }
        changed.notify_all();
    }

private:
    std::mutex mutex;
    std::condition_variable changed;
    bool signalled = false;
    uint64_t resets = 0;
};

} // namespace tarn
