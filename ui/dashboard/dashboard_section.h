#pragma once

#include <QWidget>
#include <vector>

namespace tessaly {

class AppController;
class RecordListTile;
class TextView;
struct DashboardList;

// One list of the dashboard: a card with its first 8 records as list rows and, when there are
// more, a line saying how many; or the list's empty text.
class DashboardSection : public QWidget {
public:
    static constexpr int maxRows = 8;

    DashboardSection(const AppController& controller, const DashboardList& list, QWidget* parent = nullptr);
    const std::vector<RecordListTile*>& rows() const { return rows_; }
    // The "and {n} more" line, or nullptr.
    const TextView* moreLine() const { return more_; }
    // The empty text, or nullptr when there are rows.
    const TextView* emptyLine() const { return empty_; }

private:
    std::vector<RecordListTile*> rows_;
    TextView* more_ = nullptr;
    TextView* empty_ = nullptr;
};

} // namespace tessaly
