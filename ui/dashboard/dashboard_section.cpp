/*
 * Builds one dashboard list in a single pass, in the constructor: the list's rows callback picks
 * records from the store, and these become tiles in a card with thin painted dividers between
 * them. Without records a muted text takes the place of the card. There is no update method, so a
 * change in the store reaches the screen when the home screen makes a new section.
 */
#include "ui/dashboard/dashboard_section.h"

#include "records/app_controller.h"
#include "records/translation.h"
#include "ui/records/record_list_tile.h"
#include "ui/widgets/card.h"
#include "ui/widgets/text_view.h"

#include <QPainter>
#include <QVBoxLayout>

namespace tessaly {

namespace {
// A divider between rows, indented to the text as list dividers are.
class RowDivider : public QWidget {
public:
    explicit RowDivider(QWidget* parent)
        : QWidget(parent) {
        setFixedHeight(1);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        // The inset is the same at both ends, so the line needs no case for right-to-left layouts.
        QRect r = rect().adjusted(16, 0, -16, 0);
        painter.fillRect(r, with_opacity(theme_of(this).scheme.outlineVariant, 0.7));
    }
};
} // namespace

DashboardSection::DashboardSection(const AppController& controller, const DashboardList& list,
                                   QWidget* parent)
    : QWidget(parent) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    // A list without a rows callback is treated like one that finds no records.
    std::vector<const Record*> records =
        list.rows ? list.rows(controller.store()) : std::vector<const Record*>{};
    if (records.empty()) {
        empty_ = new TextView(QString::fromStdString(translate(list.emptyText)), TextStyle::body, this);
        empty_->setColour(ColourRole::muted);
        layout->addWidget(empty_);
        // Replaces the zero margins set above, as there is no card here to set the text off from
        // the edge.
        layout->setContentsMargins(8, 8, 8, 8);
        return;
    }
    auto* card = new Card(this);
    auto* rows = new QVBoxLayout(card);
    rows->setContentsMargins(0, 4, 0, 4);
    rows->setSpacing(0);
    std::size_t shown = std::min<std::size_t>(records.size(), maxRows);
    for (std::size_t i = 0; i < shown; ++i) {
        if (i > 0) rows->addWidget(new RowDivider(card));
        auto* tile = new RecordListTile(controller, *records[i], card);
        // Named, so that a rebuild gives the focus back to the same record's row of this list.
        tile->setObjectName(
            QString::fromStdString(list.title + ":" + records[i]->table + ":" + records[i]->id));
        rows_.push_back(tile);
        rows->addWidget(tile);
    }
    // With 11 records the loop makes 8 tiles and this line says 3; with exactly 8 there is no
    // line.
    if (records.size() > maxRows) {
        std::string line = translate(
            "and {n} more", {{"n", json::value(static_cast<std::int64_t>(records.size() - maxRows))}});
        more_ = new TextView(QString::fromStdString(line), TextStyle::body, card);
        more_->setColour(ColourRole::muted);
        auto* holder = new QVBoxLayout;
        holder->setContentsMargins(10, 10, 10, 10);
        holder->addWidget(more_);
        rows->addWidget(new RowDivider(card));
        rows->addLayout(holder);
    }
    layout->addWidget(card);
}

} // namespace tessaly
