#pragma once

#include <exception>
#include <string>

namespace tessaly {

// The refusal of an import file: one finished English sentence that the import flow shows as it is.
class ImportException : public std::exception {
public:
    explicit ImportException(std::string message)
        : message_(std::move(message)) {}

    const std::string& message() const { return message_; }
    const char* what() const noexcept override { return message_.c_str(); }

private:
    std::string message_;
};

} // namespace tessaly
