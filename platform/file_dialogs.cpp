/*
 * Describes files on disk as OpenedFile values, plays scripted answers to dialog requests, and
 * holds the dialogs object that the program shares. Requests to the scripted set are recorded
 * before an answer is looked for, so cancelled ones are remembered too.
 */
#include "platform/file_dialogs.h"

#include <fstream>
#include <stdexcept>
#include <system_error>

namespace tessaly {

namespace fs = std::filesystem;

OpenedFile opened_local_file(const fs::path& path) {
    OpenedFile file;
    // u8string() has char8_t elements, which don't convert to std::string directly; the UTF-8
    // bytes are copied over one by one.
    const std::u8string name = path.filename().u8string();
    file.name.assign(name.begin(), name.end());
    std::error_code ec;
    std::uintmax_t size = fs::file_size(path, ec);
    if (!ec) file.size = size;
    // The path is captured by value, so the function works after this call has returned. Each call
    // opens the file anew, so the contents may no longer match the size noted above.
    file.readAll = [path] {
        std::ifstream in(path, std::ios::binary);
        if (!in) throw std::runtime_error("cannot open the file");
        std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        if (in.bad()) throw std::runtime_error("cannot read the file");
        return bytes;
    };
    return file;
}

QCoro::Task<std::optional<OpenedFile>> ScriptedFileDialogs::openFile(std::vector<std::string> extensions) {
    openRequests.push_back(std::move(extensions));
    if (openAnswers.empty()) co_return std::nullopt;
    std::optional<OpenedFile> answer = std::move(openAnswers.front());
    openAnswers.pop_front();
    co_return answer;
}

QCoro::Task<std::optional<std::string>> ScriptedFileDialogs::saveFile(std::string suggestedName) {
    saveRequests.push_back(std::move(suggestedName));
    if (saveAnswers.empty()) co_return std::nullopt;
    std::optional<std::string> answer = std::move(saveAnswers.front());
    saveAnswers.pop_front();
    co_return answer;
}

namespace {
std::shared_ptr<FileDialogs>& installed() {
    static std::shared_ptr<FileDialogs> dialogs;
    return dialogs;
}
} // namespace

std::shared_ptr<FileDialogs> file_dialogs() {
    // The fallback is stored, so later callers share it and its recorded requests.
    if (!installed()) installed() = std::make_shared<ScriptedFileDialogs>();
    return installed();
}

void set_file_dialogs(std::shared_ptr<FileDialogs> dialogs) {
    installed() = std::move(dialogs);
}

} // namespace tessaly
