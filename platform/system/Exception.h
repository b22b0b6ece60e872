#pragma once

#include <exception>
#include <string>

namespace platform {

// Root of every error the suite raises on purpose. It carries nothing but its message, which is
// what the programs' application-wide handler shows to the user.
class Exception : public std::exception {
public:
    explicit Exception(std::string message) : message_(std::move(message)) {}
    const char* what() const noexcept override { return message_.c_str(); }
    const std::string& Message() const noexcept { return message_; }

private:
    std::string message_;
};

// A broken precondition: a programming error that ends the operation, never the process.
class AssertionFailure : public Exception {
public:
    AssertionFailure(const char* expression, const char* file, int line);
};

// The file streams' open errors ("Cannot create file ...", "Cannot open file ...").
class FileOpenError : public Exception {
public:
    using Exception::Exception;
};

// A file to be created anew exists already.
class FileExistsError : public FileOpenError {
public:
    using FileOpenError::FileOpenError;
};

// An index outside a list: "List index out of bounds (<index>)".
class ListIndexError : public Exception {
public:
    explicit ListIndexError(long long index);
};

}  // namespace platform

// Checks a precondition; a failure raises platform::AssertionFailure naming the file and line.
#define PLATFORM_ASSERT(condition)                                                                 \
    do {                                                                                           \
        if (!(condition))                                                                          \
            throw ::platform::AssertionFailure(#condition, __FILE__, __LINE__);                    \
    } while (false)
