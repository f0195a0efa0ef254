/*
 * Runs PIN hashing and checking on a fixed set of background threads fed from one queue. hash and
 * verify hand their libsodium call to run, which queues it and blocks the calling thread on a
 * future until a worker has run it. Results and exceptions therefore reach the caller as if the
 * call were direct. The destructor lets the workers drain the queue before joining them.
 */
#include "pin_worker.h"

#include <sodium.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <stdexcept>

#include "action_error.h"

namespace stellacast::cloud {
namespace {
constexpr size_t kMaxWaiting = 64;
}

PinWorker::PinWorker(int threads) {
    for (int i = 0; i < threads; ++i) threads_.emplace_back([this] { loop(); });
}

PinWorker::~PinWorker() {
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    wake_.notify_all();
    for (auto& t : threads_) t.join();
}

void PinWorker::loop() {
    // Linux gives every thread its own nice value: Argon2id yields to request handling.
    setpriority(PRIO_PROCESS, static_cast<id_t>(syscall(SYS_gettid)), 10);
    for (;;) {
        std::function<void()> job;
        {
            std::unique_lock lock(mutex_);
            wake_.wait(lock, [&] { return stopping_ || !jobs_.empty(); });
            // The queue can be empty here only once stopping_ is set, so jobs queued before
            // destruction still run.
            if (jobs_.empty()) return;
            job = std::move(jobs_.front());
            jobs_.pop_front();
        }
        job();
    }
}

template <typename T>
T PinWorker::run(std::function<T()> job) {
    // The packaged_task sits in a shared_ptr because std::function needs a copyable callable. An
    // exception thrown by the job comes back out of result.get().
    auto task = std::make_shared<std::packaged_task<T()>>(std::move(job));
    auto result = task->get_future();
    {
        std::lock_guard lock(mutex_);
        // Each waiting job holds a request thread; a flood of PIN checks must not hold them all.
        if (jobs_.size() >= kMaxWaiting) {
            throw ActionError(503, "The service is busy. Try again in a moment.");
        }
        jobs_.emplace_back([task] { (*task)(); });
    }
    wake_.notify_one();
    return result.get();
}

std::string PinWorker::hash(const std::string& pin) {
    // pin is captured by reference; run waits for the result, so the string outlives the job.
    return run<std::string>([&pin] {
        char out[crypto_pwhash_STRBYTES];
        if (crypto_pwhash_str(out, pin.data(), pin.size(), crypto_pwhash_OPSLIMIT_INTERACTIVE,
                              crypto_pwhash_MEMLIMIT_INTERACTIVE) != 0) {
            throw std::runtime_error("out of memory while hashing a PIN");
        }
        return std::string(out);
    });
}

bool PinWorker::verify(const std::string& hash, const std::string& pin) {
    return run<bool>([&hash, &pin] {
        return crypto_pwhash_str_verify(hash.c_str(), pin.data(), pin.size()) == 0;
    });
}

}  // namespace stellacast::cloud
