#pragma once
// The one way a command fails: a one-line message and the exit status.

#include <stdexcept>
#include <string>

class TToolError : public std::runtime_error {
public:
    static constexpr int UsageStatus = 2;
    static constexpr int FailureStatus = 1;

    TToolError(int status, const std::string& message) : std::runtime_error(message), Status(status) {}

    static TToolError Usage(const std::string& message) { return {UsageStatus, message}; }
    static TToolError Failure(const std::string& message) { return {FailureStatus, message}; }

    int Status;
};
