#pragma once

#include <stdexcept>
#include <string>

namespace tessaly {

// The refusal of a save, a delete, an import or a restore: one sentence for the user,
// already translated, placeholders filled.
class ValidationError : public std::runtime_error {
public:
    explicit ValidationError(const std::string& message)
        : std::runtime_error(message) {}
    std::string message() const { return what(); }
};

// An operation asked of an object in a state that can't do it ("document too large").
class StateError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// A program-level argument that breaks a rule (a store name that is not allowed).
class InvalidArgumentError : public std::invalid_argument {
public:
    InvalidArgumentError(const std::string& name, const std::string& value, const std::string& why)
        : std::invalid_argument("Invalid argument (" + name + "): " + why + ": \"" + value + "\"") {}
};

// Start-up could not read the data it needs; the sentence says which file and why.
class LoadError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

} // namespace tessaly
