#pragma once

#include "records/definition.h"
#include "records/json_text.h"

#include <QCoroTask>
#include <optional>
#include <string>
#include <vector>

namespace tessaly {

class AppController;

// The quick form through which record actions ask for a few values: the record editor page
// over the given fields, which stores nothing. Gives one entry per field (numbers as numbers)
// after Save, or nothing when the user leaves the form. The title is translated here.
QCoro::Task<std::optional<json::object>> show_quick_form_dialog(UiContext* context, AppController& controller,
                                                                std::string title,
                                                                std::vector<FieldDefinition> fields,
                                                                json::object initialValues = {},
                                                                std::string saveLabel = "Save");

} // namespace tessaly
