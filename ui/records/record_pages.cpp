#include "ui/records/record_pages.h"

#include "ui/records/record_list_tile.h"

namespace tessaly {

// Placeholders until the detail page and the editor exist.
void open_record_detail(QWidget* from, AppController&, const std::string& tableKey,
                        const std::string& recordId) {
    if (auto& hook = open_record_hook()) hook(from, tableKey, recordId);
}

QCoro::Task<bool> open_record_editor(QWidget*, AppController&, Record) {
    co_return false;
}

} // namespace tessaly
