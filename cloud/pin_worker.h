#pragma once
// Argon2id hashing and checking of playlist PINs on a few threads of their own, at a lower
// priority, so that PIN checks never hold up the threads that serve requests.
#include <condition_variable>
#include <deque>
#include <functional>
#include <future>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace stellacast::cloud {

class PinWorker {
public:
    explicit PinWorker(int threads);
    ~PinWorker();
    PinWorker(const PinWorker&) = delete;
    PinWorker& operator=(const PinWorker&) = delete;

    std::string hash(const std::string& pin);  // throws std::runtime_error when out of memory
    bool verify(const std::string& hash, const std::string& pin);

private:
    template <typename T>
    T run(std::function<T()> job);
    void loop();

    std::mutex mutex_;
    std::condition_variable wake_;
    std::deque<std::function<void()>> jobs_;
    bool stopping_ = false;
    std::vector<std::thread> threads_;
};

}  // namespace stellacast::cloud
