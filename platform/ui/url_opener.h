#pragma once

#include <memory>
#include <string>
#include <vector>

namespace tessaly {

// Opens a web address in the user's default browser, as an application of its own.
class UrlOpener {
public:
    virtual ~UrlOpener() = default;
    // Whether the browser opened is not reported: the caller can't do anything about it.
    virtual void open(const std::string& address) = 0;
};

// Keeps the addresses instead of opening them: for tests.
class RecordingUrlOpener : public UrlOpener {
public:
    void open(const std::string& address) override { opened.push_back(address); }
    std::vector<std::string> opened;
};

// The program's opener: the desktop's browser unless something else was installed.
UrlOpener& url_opener();
void set_url_opener(std::shared_ptr<UrlOpener> opener);

} // namespace tessaly
