#pragma once

#include <chrono>
#include <cstddef>
#include <string>
#include <vector>

namespace vantorel {

// Runs a program by absolute path with fixed arguments: no shell, no PATH
// lookup, standard input and error on /dev/null, a small fixed environment,
// a time bound and an output cap. A child past either bound is killed.
class BoundedCommand {
public:
    struct Result {
        bool launched = false;
        std::string launchError;  // why the launch failed
        int exitStatus = -1;      // -1 when killed or ended by a signal
        bool timedOut = false;
        bool truncated = false;   // output reached the cap; the rest was not read
        std::string output;
        bool succeeded() const { return launched && exitStatus == 0 && !timedOut; }
    };

    BoundedCommand(std::string program, std::vector<std::string> arguments, std::chrono::milliseconds timeLimit,
                   std::size_t outputCap);

    Result run() const;

    const std::string& program() const { return program_; }
    const std::vector<std::string>& arguments() const { return arguments_; }

private:
    std::string program_;
    std::vector<std::string> arguments_;
    std::chrono::milliseconds timeLimit_;
    std::size_t outputCap_;
};

} // namespace vantorel
