#pragma once

#include <stdexcept>
#include <string>

namespace tessaly {

// A failure that a user may read: one sentence for the user (message), already translated
// where the thrower could, and a detail for developers (a path, the system's reason) that is
// never shown alone. Screens catch this family at the edge of an operation and show message().
class UserError : public std::runtime_error {
public:
    explicit UserError(std::string message, std::string detail = {})
        : std::runtime_error(message)
        , message_(std::move(message))
        , detail_(std::move(detail)) {}
    const std::string& message() const { return message_; }
    const std::string& detail() const { return detail_; }

private:
    std::string message_;
    std::string detail_;
};

// The refusal of a save, a delete, an import or a restore: placeholders filled, translated.
class ValidationError : public UserError {
public:
    using UserError::UserError;
};

// A data file could not be written or its folder could not be made. The message is the
// sentence for the user; the detail names the file and the system's reason.
class StorageError : public UserError {
public:
    using UserError::UserError;
};

// An operation asked of an object in a state that can't do it ("document too large").
class StateError : public UserError {
public:
    using UserError::UserError;
};

// Start-up could not read the data it needs; the sentence says which file and why.
class LoadError : public UserError {
public:
    using UserError::UserError;
};

// A program-level argument that breaks a rule (a store name that is not allowed). A fault of
// the caller, not something a user can mend, so it stays outside the family above.
class InvalidArgumentError : public std::invalid_argument {
public:
    InvalidArgumentError(const std::string& name, const std::string& value, const std::string& why)
        : std::invalid_argument("Invalid argument (" + name + "): " + why + ": \"" + value + "\"") {}
};

} // namespace tessaly
