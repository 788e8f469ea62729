/*
 * Converts between the JSON value of a field and the text in its entry, and picks the message for
 * text that is not fit to save. Typed numbers go through read_typed_number both for the message
 * and for the saved value, so the two agree on what a number is.
 */
#include "ui/editor/editor_values.h"

#include "exchange/import/import_values.h"
#include "records/record.h"
#include "records/translation.h"

#include <cmath>
#include <cstdio>

namespace tessaly {

bool is_number_kind(FieldKind kind) {
    return kind == FieldKind::number || kind == FieldKind::money || kind == FieldKind::percent;
}

QString initial_text(const json::value* value) {
    if (!value || value->is_null()) return {};
    if (value->is_double()) {
        double d = value->get_double();
        if (std::isfinite(d) && d == std::trunc(d)) {
            char buffer[400];
            // 400 bytes hold the largest finite double, 309 digits and a sign, written without an
            // exponent. A negative zero becomes 0.0 first, or it would open as "-0".
            std::snprintf(buffer, sizeof buffer, "%.0f", d == 0 ? 0.0 : d);
            return QString::fromLatin1(buffer);
        }
    }
    return QString::fromStdString(text_of(value));
}

std::optional<double> read_typed_number(const QString& text) {
    QString trimmed = text.trimmed();
    if (trimmed.isEmpty()) return std::nullopt;
    double n = parse_import_number(trimmed.toStdString());
    if (std::isnan(n)) return std::nullopt;
    return n;
}

json::value collected_text_value(FieldKind kind, const QString& text) {
    QString trimmed = text.trimmed();
    if (!is_number_kind(kind)) return json::string(trimmed.toStdString());
    // An empty optional number gives no message, so it ends up saved as the 0 below.
    if (std::optional<double> n = read_typed_number(trimmed)) return *n;
    return std::int64_t(0);
}

QString text_field_message(const FieldDefinition& field, const QString& text) {
    QString trimmed = text.trimmed();
    if (field.required && trimmed.isEmpty()) return QString::fromStdString(translate("Required"));
    if (is_number_kind(field.kind) && !trimmed.isEmpty() && !read_typed_number(trimmed))
        return QString::fromStdString(translate("Enter a number"));
    return {};
}

QString field_label(const FieldDefinition& field) {
    QString label = QString::fromStdString(translate(field.label));
    if (field.required) label += QStringLiteral(" *");
    return label;
}

} // namespace tessaly
