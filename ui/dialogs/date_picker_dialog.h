#pragma once

#include <QCoroTask>
#include <QDate>
#include <optional>

class QWidget;

namespace tessaly {

// The first and last dates that the date picker offers.
inline const QDate firstPickableDate{1950, 1, 1};
inline const QDate lastPickableDate{2100, 1, 1};

// The date the picker opens at: the given one, moved to the nearest date inside the range when it
// lies outside (an imported date, say).
QDate date_inside_range(QDate date, QDate first = firstPickableDate, QDate last = lastPickableDate);

// A calendar in a modal dialog with "Cancel" and "OK"; gives the chosen date, or nothing when the
// user leaves it without choosing.
QCoro::Task<std::optional<QDate>> show_date_picker(QWidget* from, QDate initial,
                                                   QDate first = firstPickableDate,
                                                   QDate last = lastPickableDate);

} // namespace tessaly
