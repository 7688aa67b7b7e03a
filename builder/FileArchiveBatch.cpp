/*
 * Packs each non-empty source into an archive of its own and puts the archives into the output in
 * source order. With several hardware threads and several archives, workers compress into scratch
 * files while the calling thread waits for each job in turn, appends its file and reports
 * progress; otherwise each archive is written straight to the output. One mutex guards the
 * claiming of jobs and the handing over of results. One condition variable wakes both sides: the
 * caller when a job is done, the workers when an append lets them go further ahead.
 */
#include "builder/FileArchiveBatch.h"

#ifndef _WIN32
// The Windows cross compilers use the win32 thread model, which has no std::thread.
#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>
#define QZ_PARALLEL_ARCHIVES 1
#endif

namespace qz::build {
namespace {

FileArchiveBatchResult WriteOneByOne(OutFile& out, const std::vector<std::wstring>& sources,
                                     Compression compression,
                                     const ByteProgress& progress, uint64_t room) {
    FileArchiveBatchResult result;
    for (size_t i = 0; i < sources.size(); ++i) {
        if (sources[i].empty()) {
            result.sizes.emplace_back();
            continue;
        }
        auto size = WriteFileArchive(out, sources[i], compression, &result.error, progress, room);
        if (!size) {
            result.failedIndex = i;
            return result;
        }
        // Each archive leaves less room for the next, so the limit holds for their sum: with room
        // for 100 bytes and archives of 60 and 30, the third may take 10.
        room -= *size;
        result.sizes.push_back(size);
    }
    return result;
}

#ifdef QZ_PARALLEL_ARCHIVES

// Workers compress archives into scratch files, at most `lookahead` ahead of the one being
// appended (which bounds the scratch space); the calling thread appends them in order.
class ParallelBatch {
public:
    ParallelBatch(const std::vector<std::wstring>& sources, Compression compression,
                  const std::wstring& scratchStem, uint64_t room,
                  unsigned threads)
        : sources_(sources), compression_(compression), room_(room), jobs_(sources.size()),
          lookahead_(threads * 2) {
        // The names must be set before the first worker starts, because workers read them without
        // the lock.
        for (size_t i = 0; i < jobs_.size(); ++i) jobs_[i].scratch = scratchStem + std::to_wstring(i);
        for (unsigned t = 0; t < threads; ++t) workers_.emplace_back([this] { Work(); });
    }
    // A worker looks at stop_ only between jobs, so join waits for archives still being
    // compressed. After that no other thread is left and the jobs are read without the lock; those
    // finished but never appended still have a scratch file to delete.
    ~ParallelBatch() {
        {
            std::lock_guard lock(mutex_);
            stop_ = true;
        }
        changed_.notify_all();
        for (auto& w : workers_) w.join();
        for (const auto& job : jobs_)
            if (job.done && job.size) (void)DeleteFileAt(job.scratch);  // best-effort cleanup
    }
    ParallelBatch(const ParallelBatch&) = delete;
    ParallelBatch& operator=(const ParallelBatch&) = delete;

    FileArchiveBatchResult AppendAll(OutFile& out, const ByteProgress& progress) {
        FileArchiveBatchResult result;
        for (size_t i = 0; i < jobs_.size(); ++i) {
            WaitFor(i, progress);
            // Once WaitFor has seen the job done, no worker touches it again, so it is read here
            // without the lock.
            Job& job = jobs_[i];
            if (!sources_[i].empty() && !job.size) {
                result.failedIndex = i;
                result.error = job.error;
                return result;
            }
            // The subtraction cannot wrap, since every archive counted in appendedBytes_ passed
            // this test. With room for 100 bytes and 70 appended, an archive of 31 fails here
            // although it fitted alone.
            if (job.size && *job.size > room_ - appendedBytes_) {
                result.failedIndex = i;
                result.error = SetupTooLargeText();
                return result;
            }
            if (job.size && !AppendFileTo(out, job.scratch)) {
                result.failedIndex = i;
                result.error = L"cannot write the output file";
                return result;
            }
            if (job.size) (void)DeleteFileAt(job.scratch);  // appended already; a scratch file left is harmless
            if (job.size) appendedBytes_ += *job.size;
            result.sizes.push_back(job.size);
            {
                // Waiting workers test appended_, so it changes under the lock. Each append lets
                // one more job start: with a lookahead of 16 and one archive appended, jobs up to
                // index 16 may be claimed.
                std::lock_guard lock(mutex_);
                job.size.reset();  // consumed: no scratch file left to delete
                appended_ = i + 1;
            }
            changed_.notify_all();
        }
        // WaitFor returns without a report once its job is done, so the bytes packed since the
        // last report are passed on here.
        if (progress && reported_ < packed_) progress(packed_ - reported_);
        return result;
    }

private:
    struct Job {
        std::wstring scratch;
        std::optional<uint64_t> size;
        std::wstring error;
        bool done = false;
    };

    // Claims the lowest free index under the lock and compresses outside it, so that jobs run side
    // by side. An empty source is marked done at once, with neither size nor error.
    void Work() {
        for (;;) {
            size_t i;
            {
                std::unique_lock lock(mutex_);
                changed_.wait(lock, [&] { return stop_ || next_ >= jobs_.size() || next_ < appended_ + lookahead_; });
                if (stop_ || next_ >= jobs_.size()) return;
                i = next_++;
            }
            std::optional<uint64_t> size;
            std::wstring error;
            if (!sources_[i].empty()) {
                OutFile scratch;
                if (!scratch.Create(jobs_[i].scratch)) {
                    error = L"cannot create " + jobs_[i].scratch;
                } else {
                    // Each alone must fit; the order they are appended in decides the rest.
                    size = WriteFileArchive(scratch, sources_[i], compression_, &error,
                                            [this](uint64_t n) { packed_ += n; }, room_);
                    // The size counts only if closing succeeds too. An error that WriteFileArchive
                    // has already set is kept, because there is no size in that case.
                    if (!scratch.Close() && size) {
                        size.reset();
                        error = L"cannot write " + jobs_[i].scratch;
                    }
                    if (!size) (void)DeleteFileAt(jobs_[i].scratch);  // best-effort cleanup of a failed job
                }
            }
            {
                std::lock_guard lock(mutex_);
                jobs_[i].size = size;
                jobs_[i].error = std::move(error);
                // WaitFor takes this flag as the sign that size and error are final, so all three
                // are set under one lock.
                jobs_[i].done = true;
            }
            changed_.notify_all();
        }
    }

    // Waits until job `i` is done, passing on progress in the meantime.
    void WaitFor(size_t i, const ByteProgress& progress) {
        // Wakes every 100 ms to report progress while a long job runs. The callback is called
        // after the lock is released, so a slow one does not hold up the workers.
        for (;;) {
            {
                std::unique_lock lock(mutex_);
                if (changed_.wait_for(lock, std::chrono::milliseconds(100), [&] { return jobs_[i].done; }))
                    return;
            }
            // Read once, because workers go on counting: the amount reported and the new reported_
            // must come from the same value.
            uint64_t packed = packed_;
            if (progress && packed > reported_) progress(packed - reported_);
            reported_ = packed;
        }
    }

    const std::vector<std::wstring>& sources_;
    const Compression compression_;
    const uint64_t room_;
    uint64_t appendedBytes_ = 0;  // by the calling thread
    std::vector<Job> jobs_;
    const size_t lookahead_;
    std::mutex mutex_;
    std::condition_variable changed_;
    size_t next_ = 0;
    size_t appended_ = 0;
    bool stop_ = false;
    std::atomic<uint64_t> packed_{0};
    uint64_t reported_ = 0;
    std::vector<std::thread> workers_;  // last: started after everything they use
};

#endif

}  // namespace

FileArchiveBatchResult WriteFileArchives(OutFile& out, const std::vector<std::wstring>& sources,
                                         Compression compression, const std::wstring& scratchStem,
                                         const ByteProgress& progress, uint64_t room) {
#ifdef QZ_PARALLEL_ARCHIVES
    const size_t archives = static_cast<size_t>(
        std::count_if(sources.begin(), sources.end(), [](const auto& s) { return !s.empty(); }));
    // hardware_concurrency may return 0 when the number is unknown; the archives are then written
    // one by one.
    const unsigned threads = std::min<unsigned>(std::thread::hardware_concurrency(), 8);
    if (threads > 1 && archives > 1)
        return ParallelBatch(sources, compression, scratchStem, room, threads).AppendAll(out, progress);
#else
    (void)scratchStem;
#endif
    return WriteOneByOne(out, sources, compression, progress, room);
}

}  // namespace qz::build
