#pragma once

#include "records/errors.h"

#include <string>

namespace tessaly {

// The refusal of an import file: one finished English sentence that the import flow shows as it is.
class ImportException : public UserError {
public:
    explicit ImportException(std::string message)
        : UserError(std::move(message)) {}
};

} // namespace tessaly
