/*
 * Holds the print service that the program shares, falling back to one that fails each job, and
 * implements the service that records jobs in memory.
 */
#include "platform/print_service.h"

#include <stdexcept>

namespace tessaly {

namespace {
std::shared_ptr<PrintService>& installed() {
    static std::shared_ptr<PrintService> service;
    return service;
}

class NoPrintService : public PrintService {
public:
    QCoro::Task<void> printDocument(PrintJob) override {
        throw std::runtime_error("No print service is installed");
        // Never reached, but it makes the function a coroutine: the exception is then kept in the
        // task and thrown where that is awaited.
        co_return;
    }
};
} // namespace

QCoro::Task<void> RecordingPrintService::printDocument(PrintJob job) {
    if (fail) throw std::runtime_error("Printing failed");
    jobs.push_back(std::move(job));
    co_return;
}

std::shared_ptr<PrintService> print_service() {
    if (!installed()) installed() = std::make_shared<NoPrintService>();
    return installed();
}

void set_print_service(std::shared_ptr<PrintService> service) {
    installed() = std::move(service);
}

} // namespace tessaly
