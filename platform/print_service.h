#pragma once

#include <QCoroTask>
#include <QSizeF>
#include <memory>
#include <string>
#include <vector>

class QPainter;

namespace tessaly {

// A document laid out on pages that can be painted again onto any paint device: a printer at
// its resolution, or the images of a preview.
class PrintablePages {
public:
    virtual ~PrintablePages() = default;
    virtual int pageCount() const = 0;
    // The size of every page, in points (1/72 inch).
    virtual QSizeF pageSizePoints() const = 0;
    // Paints one page (from 0) with a painter that is active on a device; the page fills the
    // device from its top-left corner at the device's own resolution.
    virtual void paintPage(QPainter& painter, int index) const = 0;
};

// What the print and share service is handed: the job's name, the finished PDF, and its pages
// for previewing and printing.
struct PrintJob {
    std::string name;
    std::string pdf;
    std::shared_ptr<const PrintablePages> pages;
};

// The platform's print and share service: shows the document, prints it through the system's
// print dialog or saves the PDF, and completes when its dialog has closed.
class PrintService {
public:
    virtual ~PrintService() = default;
    virtual QCoro::Task<void> printDocument(PrintJob job) = 0;
};

// Keeps every job it is given and shows nothing: for tests.
class RecordingPrintService : public PrintService {
public:
    QCoro::Task<void> printDocument(PrintJob job) override;

    std::vector<PrintJob> jobs;
    bool fail = false; // throws instead of keeping the job
};

// The program's print service. Until one is installed every print fails: the records engine
// and the tests run without the windowing layer that the real one needs.
std::shared_ptr<PrintService> print_service();
void set_print_service(std::shared_ptr<PrintService> service);

} // namespace tessaly
