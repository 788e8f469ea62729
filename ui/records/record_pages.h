#pragma once

#include "records/record.h"

#include <QCoroTask>
#include <string>

class QWidget;

namespace tessaly {

class AppController;

// Opens the detail page of one record on top of the current page.
void open_record_detail(QWidget* from, AppController& controller, const std::string& tableKey,
                        const std::string& recordId);

// Opens the record editor for the record on top of the current page: "New {what}" when the store
// doesn't hold it yet, else "Edit {what}". The record receives the entered values before it is
// saved, so a caller that edits a stored record passes a copy. Gives true when it was saved.
QCoro::Task<bool> open_record_editor(QWidget* from, AppController& controller, Record record);

// Makes the list rows of every screen open their record's detail page for this controller.
void install_record_page_hooks(AppController& controller);

} // namespace tessaly
