/*
 * Builds the dashboard page from the app definition and the store. The constructor and later calls
 * all go through rebuild(), which makes a complete new content widget, swaps it into the scroll
 * area and carries over the scroll offset and the keyboard focus. welcome_, grid_ and sections_
 * point into the current content, so they are reset and filled again in each build. The sample
 * button changes the store through the controller, and the page follows by being rebuilt, not by
 * being patched.
 */
#include "ui/dashboard/home_screen.h"

#include "records/app_controller.h"
#include "records/money_formatter.h"
#include "records/translation.h"
#include "ui/dashboard/dashboard_section.h"
#include "ui/dashboard/hero_card.h"
#include "ui/dashboard/stat_tile_grid.h"
#include "ui/theme/icons.h"
#include "ui/widgets/app_button.h"
#include "ui/widgets/flow_layout.h"
#include "ui/widgets/focus.h"
#include "ui/widgets/operation.h"
#include "ui/widgets/scroll_column.h"
#include "ui/widgets/text_view.h"

#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>

namespace tessaly {

namespace {
QString qs(const std::string& s) {
    return QString::fromStdString(s);
}
} // namespace

HomeScreen::HomeScreen(AppController& controller, std::function<void(int)> onNavigate, QWidget* parent)
    : ShellPage(parent)
    , controller_(controller)
    , onNavigate_(std::move(onNavigate))
    , scroll_(addScrollingBody()) {
    rebuild();
}

// Gives whatever the scroll area holds now; a pointer kept from before a rebuild refers to content
// that is due for deletion.
QWidget* HomeScreen::content() const {
    return scroll_->widget();
}

// A table that the store does not know counts as empty, and a definition without tables gives
// true.
bool HomeScreen::isFirstRun(const AppController& controller) {
    for (const TableDefinition& table : controller.definition().tables) {
        const RecordTable* records = controller.store().findTable(table.key);
        if (records && !records->empty()) return false;
    }
    return true;
}

void HomeScreen::rebuild() {
    const AppDefinition& definition = controller_.definition();
    const RecordStore& store = controller_.store();
    // Read before the swap, because a new content widget changes the bar's range and may move its
    // value.
    int scrolled = scroll_->verticalScrollBar()->value();
    // These point into the old content, which is deleted later, so none may survive into the new
    // build.
    welcome_ = nullptr;
    grid_ = nullptr;
    sections_.clear();

    // Made without a parent; setWidget() at the end hands it to the scroll area, which then owns
    // it.
    auto* content = new ScrollColumn;
    content->setAutoFillBackground(false);
    auto* layout = new QVBoxLayout(content);
    layout->setContentsMargins(20, 20, 20, 20);
    layout->setSpacing(0);

    // The welcome is added above the tiles and lists and does not replace them.
    if (isFirstRun(controller_)) {
        welcome_ =
            new HeroCard(icon_asset_name(definition.icon),
                         qs(translate("Welcome to {name}", {{"name", json::string(definition.title)}})),
                         qs(translate(definition.description)), content);
        layout->addWidget(welcome_);
        layout->addSpacing(12);
        auto* buttons = new QWidget(content);
        auto* flow = new FlowLayout(buttons, 12, 12);
        flow->setCentred(true);
        auto* own =
            new AppButton(AppButton::Kind::main, "add", qs(translate("Start with my own records")), buttons);
        // The name is what a rebuild matches to give the focus back, so it has to stay the same
        // between builds.
        own->setObjectName("own-records");
        auto* sample = new AppButton(AppButton::Kind::lesser, "auto_awesome",
                                     qs(translate("Try with sample data")), buttons);
        sample->setObjectName("sample-data");
        flow->addWidget(own);
        flow->addWidget(sample);
        QObject::connect(own, &QAbstractButton::clicked, this, [this] {
            if (onNavigate_) onNavigate_(1);
        });
        QObject::connect(sample, &QAbstractButton::clicked, this, [this, sample] {
            // Once per click: the button stays disabled until the save is over. Success needs no
            // message; the save's notification rebuilds this page without the welcome.
            start_operation(this, sample, [this] { return controller_.addSampleData(); });
        });
        layout->addWidget(buttons);
        layout->addSpacing(24);
    }

    if (!definition.dashboardTiles.empty()) {
        MoneyFormatter formatter = MoneyFormatter::from_settings(controller_);
        std::vector<StatTile> tiles;
        for (const DashboardTile& tile : definition.dashboardTiles) {
            // Left unset, it makes the tile paint its value in the theme's normal text colour. A
            // tile without a value function still appears, with an empty value.
            std::optional<QColor> colour;
            if (tile.colour) colour = QColor(QRgb(tile.colour->rgb));
            tiles.push_back({qs(translate(tile.title)),
                             tile.value ? qs(tile.value(store, formatter)) : QString(), colour});
        }
        grid_ = new StatTileGrid(std::move(tiles), content);
        layout->addWidget(grid_);
    }

    for (const DashboardList& list : definition.dashboardLists) {
        layout->addSpacing(20);
        auto* title = new TextView(qs(translate(list.title)), TextStyle::title, content);
        title->setStyle(TextStyle::title, QFont::Bold);
        layout->addWidget(title);
        layout->addSpacing(8);
        auto* section = new DashboardSection(controller_, list, content);
        sections_.push_back(section);
        layout->addWidget(section);
    }
    // Takes up the spare height, so that a short page stays at the top of the view instead of
    // spreading out.
    layout->addStretch(1);

    // A control of the old build that has the focus hands it on to its namesake in the new one.
    const QString focused = focused_name(this);
    // The old content may hold the button whose click led here: let it go once that is over.
    if (QWidget* old = scroll_->takeWidget()) old->deleteLater();
    // The scroll area deletes a widget still in place when it is given another, so the old one has
    // to be taken out first.
    scroll_->setWidget(content);
    // The bar clamps the offset to its range: an old offset of 900 with a maximum of 400 becomes
    // 400.
    scroll_->verticalScrollBar()->setValue(scrolled);
    focus_named(content, focused);
}

} // namespace tessaly
