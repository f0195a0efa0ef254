#pragma once
// A refused request: the HTTP status and the one sentence the user reads.
#include <stdexcept>
#include <string>

namespace stellacast::cloud {

class ActionError : public std::runtime_error {
public:
    ActionError(int status, const std::string& message)
        : std::runtime_error(message), status_(status) {}
    int status() const { return status_; }

private:
    int status_;
};

}  // namespace stellacast::cloud
