/*
 * Runs one worker thread that adds handed buffers to the checksums in handing order. One mutex
 * guards the free list, the job queue, the working count and the stop flag. Every change notifies
 * all waiters on the single condition variable, so Acquire, Finish and the worker each re-check
 * their own condition.
 */
#include "core/track/ChecksumPipeline.h"

#include <algorithm>
#include <span>

ChecksumPipeline::ChecksumPipeline(std::size_t bufferSize, std::size_t buffers)
    : bufferSize_(std::max<std::size_t>(bufferSize, 1)) {
    // Sizes are raised to at least 1 byte and 2 buffers, so asking for one buffer still yields
    // two.
    storage_.resize(std::max<std::size_t>(buffers, 2));
    for (std::vector<std::uint8_t>& b : storage_) {
        b.resize(bufferSize_);
        free_.push_back(b.data());
    }
    // The thread starts only after every buffer is allocated and on the free list.
    thread_ = std::thread([this] { Run(); });
}

ChecksumPipeline::~ChecksumPipeline() {
    {
        std::lock_guard lock(mutex_);
        stop_ = true;
        // Queued jobs are dropped so the worker exits at its next wait instead of summing them; a
        // job it is already summing finishes before join returns.
        jobs_.clear();
        changed_.notify_all();
    }
    thread_.join();
}

std::uint8_t* ChecksumPipeline::Acquire() {
    std::unique_lock lock(mutex_);
    changed_.wait(lock, [this] { return !free_.empty(); });
    std::uint8_t* buffer = free_.back();
    free_.pop_back();
    return buffer;
}

void ChecksumPipeline::Hand(std::uint8_t* buffer, std::size_t n, Sums sums) {
    std::lock_guard lock(mutex_);
    jobs_.push_back({buffer, n, sums});
    changed_.notify_all();
}

ChecksumPipeline::Result ChecksumPipeline::Finish() {
    std::unique_lock lock(mutex_);
    // working_ covers a job already popped but still being summed; an empty queue alone would let
    // the sums be read mid-update.
    changed_.wait(lock, [this] { return jobs_.empty() && working_ == 0; });
    return {{written_.byteSum, written_.rotatingSum}, {asRead_.byteSum, asRead_.rotatingSum}};
}

void ChecksumPipeline::Run() {
    std::unique_lock lock(mutex_);
    for (;;) {
        changed_.wait(lock, [this] { return stop_ || !jobs_.empty(); });
        if (stop_)
            return;
        const Job job = jobs_.front();
        jobs_.pop_front();
        // Counted before unlocking, so Finish never sees an empty queue and zero workers while a
        // job is in flight.
        ++working_;
        lock.unlock();
        // Only this thread touches the sums until Finish() sees it idle.
        const std::span<const std::uint8_t> bytes(job.buffer, job.n);
        if (job.sums == kBoth)
            ChecksumStream::AddToBoth(asRead_, written_, bytes);
        else if (job.sums == kNew)
            written_.Add(bytes);
        else
            asRead_.Add(bytes);
        lock.lock();
        --working_;
        // The buffer returns to free_ only after its bytes are summed, so Acquire never hands out
        // one still being read.
        free_.push_back(job.buffer);
        changed_.notify_all();
    }
}
