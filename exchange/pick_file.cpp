#include "exchange/pick_file.h"

#include "platform/file_dialogs.h"
#include "records/errors.h"
#include "records/file_store.h"
#include "records/translation.h"

#include <exception>
#include <memory>

namespace tessaly {

namespace {
UserError too_large() {
    return UserError(translate("The file is larger than 15 MB."));
}
} // namespace

QCoro::Task<std::optional<PickedFile>> pick_file_limited(std::vector<std::string> extensions,
                                                         std::function<void()> reading) {
    const std::shared_ptr<FileDialogs> dialogs = file_dialogs(); // named: no temporaries in a co_await
    std::optional<OpenedFile> opened = co_await dialogs->openFile(std::move(extensions));
    if (!opened) co_return std::nullopt;
    if (opened->size && *opened->size > maxPickedFileSize) throw too_large();
    if (reading) reading();
    PickedFile picked{opened->name, {}};
    std::exception_ptr failure;
    std::function<std::string()> read = [&picked, &failure, readAll = opened->readAll] {
        try {
            picked.bytes = readAll ? readAll() : std::string();
        } catch (...) {
            failure = std::current_exception();
        }
        return std::string();
    };
    co_await run_in_background(std::move(read));
    if (failure) {
        std::string detail = opened->name;
        try {
            std::rethrow_exception(failure);
        } catch (const std::exception& e) {
            detail += ": " + std::string(e.what());
        } catch (...) {
        }
        throw UserError(translate("The file could not be read."), detail);
    }
    // A size the platform could not tell is checked on the bytes.
    if (picked.bytes.size() > maxPickedFileSize) throw too_large();
    co_return picked;
}

} // namespace tessaly
