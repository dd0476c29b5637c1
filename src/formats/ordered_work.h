// Batches of rows worked on by helper threads and taken back in the order they
// were handed over: the calling thread fills a batch, a helper works on it
// (or the calling thread itself, when it needs a batch no helper has started),
// and the calling thread uses each finished batch in turn. Large text files are read and written this way, so
// the numbers of many rows are converted at once while the order of the file
// and of the document stays that of a plain loop. Work that throws (memory
// running out) throws on the calling thread when its batch comes to be used;
// helpers the system cannot start leave the work to the threads there are.
#pragma once

#include <algorithm>
#include <condition_variable>
#include <cstddef>
#include <deque>
#include <exception>
#include <functional>
#include <mutex>
#include <thread>
#include <utility>
#include <vector>

#include "model/parallel.h"  // HelperThreads: how many may share out such work

template <class Batch>
class OrderedWork {
public:
    // work(batch) runs on any thread and may touch nothing but its batch.
    template <class Work>
    OrderedWork(Work work, unsigned helpers)
        : work_(std::move(work)), slots_(2 * static_cast<size_t>(helpers) + 2) {
        helpers_.reserve(helpers);
        for (unsigned i = 0; i < helpers; ++i) {
            try {
                helpers_.emplace_back([this] { Help(); });
            } catch (...) {
                break;  // no room for another thread's stack
            }
        }
    }
    ~OrderedWork() {
        {
            std::lock_guard<std::mutex> lock(mutex_);
            stopping_ = true;
        }
        wake_.notify_all();
        for (std::thread& t : helpers_) t.join();
    }
    OrderedWork(const OrderedWork&) = delete;
    OrderedWork& operator=(const OrderedWork&) = delete;

    // The batch to fill next. When every batch is handed over, the oldest is
    // first finished and given to use(batch).
    template <class Use>
    Batch& ToFill(Use use) {
        if (handed_ - used_ == slots_.size()) UseOldest(use);
        return slots_[handed_ % slots_.size()].batch;
    }
    // Hands over the batch ToFill gave.
    void Hand() {
        {
            std::lock_guard<std::mutex> lock(mutex_);
            Slot& slot = slots_[handed_ % slots_.size()];
            slot.done = false;
            queue_.push_back(&slot);
        }
        ++handed_;
        wake_.notify_one();
    }
    // Every batch handed over, finished and used in order.
    template <class Use>
    void Drain(Use use) {
        while (used_ < handed_) UseOldest(use);
    }

private:
    struct Slot {
        Batch batch;
        bool done = true;
        std::exception_ptr failure;  // what its work threw on a helper
    };

    template <class Use>
    void UseOldest(Use use) {
        Slot& slot = slots_[used_ % slots_.size()];
        std::unique_lock<std::mutex> lock(mutex_);
        if (!slot.done && !queue_.empty() && queue_.front() == &slot) {
            // No helper has started on it: rather than wait, work on it here.
            // (A later batch is left to the helpers: working on it here would
            // hold up this one.)
            queue_.pop_front();
            lock.unlock();
            work_(slot.batch);
            lock.lock();
            slot.done = true;
        }
        finished_.wait(lock, [&slot] { return slot.done; });
        lock.unlock();
        if (slot.failure) {
            ++used_;
            std::rethrow_exception(std::exchange(slot.failure, nullptr));
        }
        use(slot.batch);
        ++used_;
    }

    void Help() {
        std::unique_lock<std::mutex> lock(mutex_);
        for (;;) {
            wake_.wait(lock, [this] { return stopping_ || !queue_.empty(); });
            if (queue_.empty()) return;  // stopping, nothing left
            Slot* next = queue_.front();
            queue_.pop_front();
            lock.unlock();
            try {
                work_(next->batch);
            } catch (...) {
                next->failure = std::current_exception();
            }
            lock.lock();
            next->done = true;
            finished_.notify_all();
        }
    }

    std::function<void(Batch&)> work_;
    std::vector<Slot> slots_;
    size_t handed_ = 0, used_ = 0;  // only the calling thread counts these
    std::mutex mutex_;
    std::condition_variable wake_, finished_;
    std::deque<Slot*> queue_;
    bool stopping_ = false;
    std::vector<std::thread> helpers_;
};
