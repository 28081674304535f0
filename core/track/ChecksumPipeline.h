// The checksums of a streamed rewrite, computed on a thread of their own
// while the bytes are read and written.
//
// The rewrite takes a free buffer with Acquire(), fills it, hands it over
// with Hand() and goes on with the next one; the thread adds each buffer to
// the sums it names, in the order the buffers were handed, and then gives it
// back. The sums are one serial chain each, so this overlaps the chain with
// the I/O without splitting it. A handful of buffers of one size are all the
// memory it takes.
//
//   ChecksumPipeline sums(1 << 20);
//   std::uint8_t* b = sums.Acquire();
//   ... fill n bytes of b, write them out ...
//   sums.Hand(b, n, ChecksumPipeline::kNew);
//   TrackChecksum written = sums.Finish().written;
//
// Destroying it before Finish() (an exception on the way) stops the thread
// without waiting for the sums.
#pragma once

#include "core/track/TrackFile.h"

#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <mutex>
#include <thread>
#include <vector>

class ChecksumPipeline {
  public:
    // Which sums a buffer goes into: the new file's, the old file's as read,
    // or both (the same bytes in each).
    enum Sums : unsigned { kNew = 1, kAsRead = 2, kBoth = 3 };

    explicit ChecksumPipeline(std::size_t bufferSize, std::size_t buffers = 4);
    ~ChecksumPipeline();
    ChecksumPipeline(const ChecksumPipeline&) = delete;
    ChecksumPipeline& operator=(const ChecksumPipeline&) = delete;

    std::size_t BufferSize() const { return bufferSize_; }
    // A buffer of BufferSize() bytes no one uses; waits for one when all are
    // handed over.
    std::uint8_t* Acquire();
    // Adds the first n bytes of buffer, which Acquire() gave, to sums, after
    // everything handed before it.
    void Hand(std::uint8_t* buffer, std::size_t n, Sums sums);

    struct Result {
        TrackChecksum written; // kNew
        TrackChecksum asRead;  // kAsRead
    };
    // Waits until every buffer handed is added.
    Result Finish();

  private:
    struct Job {
        std::uint8_t* buffer;
        std::size_t n;
        Sums sums;
    };
    void Run();

    std::size_t bufferSize_;
    std::vector<std::vector<std::uint8_t>> storage_;
    std::vector<std::uint8_t*> free_;
    std::deque<Job> jobs_;
    std::size_t working_ = 0; // jobs taken by the thread and not yet done
    bool stop_ = false;
    ChecksumStream written_, asRead_;
    std::mutex mutex_;
    std::condition_variable changed_;
    std::thread thread_;
};
