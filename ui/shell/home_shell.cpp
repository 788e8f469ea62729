#include "ui/shell/home_shell.h"

#include "records/app_controller.h"
#include "records/translation.h"
#include "ui/dashboard/home_screen.h"
#include "ui/records/record_list_screen.h"
#include "ui/reports/reports_screen.h"
#include "ui/settings/settings_screen.h"
#include "ui/shell/app_header.h"
#include "ui/shell/language_menu_button.h"
#include "ui/shell/navigation_drawer.h"
#include "ui/theme/icons.h"
#include "ui/widgets/app_button.h"
#include "ui/widgets/card.h"
#include "ui/widgets/focus.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QResizeEvent>
#include <QVBoxLayout>

namespace tessaly {

namespace {
QString tr_text(const std::string& text) {
    return QString::fromStdString(translate(text));
}

// The control that stands for the selected section: its rail entry, or the drawer's button.
QWidget* section_control(NavigationRail* rail, AppHeader* header, int selected) {
    if (rail) return rail->items()[std::size_t(selected)];
    return header->drawerButton();
}
} // namespace

HomeShell::HomeShell(AppController& controller, QWidget* parent)
    : QWidget(parent)
    , controller_(controller)
    , layout_(new QVBoxLayout(this))
    , body_(new QHBoxLayout) {
    layout_->setContentsMargins(0, 0, 0, 0);
    layout_->setSpacing(0);
    layout_->addLayout(body_, 1);
    body_->setContentsMargins(0, 0, 0, 0);
    body_->setSpacing(0);
    divider_ = new Divider(Qt::Vertical, this);
    body_->addWidget(divider_);
    drawer_ = new NavigationDrawer([this](int index) { select(index); }, this);

    int startWidth = parent ? parent->width() : width();
    wide_ = startWidth >= wideFrom;
    buildFrame();
    std::vector<ShellDestination> all = destinations();
    buildPage(all);
    controllerListener_ = controller_.addListener([this] {
        if (page_) page_->rebuild();
    });
}

HomeShell::~HomeShell() {
    controller_.removeListener(controllerListener_);
}

std::vector<ShellDestination> HomeShell::destinations() {
    std::vector<ShellDestination> out;
    out.push_back({tr_text("Dashboard"), "dashboard",
                   [this] { return new HomeScreen(controller_, [this](int index) { select(index); }); }});
    const AppDefinition& definition = controller_.definition();
    for (const TableDefinition& table : definition.tables) {
        QString icon = icon_asset_name(table.icon);
        // A new screen, so a fresh search and filter, each time the table is chosen.
        out.push_back({tr_text(table.pluralLabel), icon,
                       [this, t = &table] { return new RecordListScreen(controller_, *t); }});
    }
    if (!definition.reports.empty())
        out.push_back({tr_text("Reports"), "bar_chart", [this] { return new ReportsScreen(controller_); }});
    out.push_back({tr_text("Settings"), "settings", [this] { return new SettingsScreen(controller_); }});
    if (selectedIndex_ >= int(out.size()) || selectedIndex_ < 0) selectedIndex_ = 0;
    return out;
}

std::vector<NavigationEntry> HomeShell::entries(const std::vector<ShellDestination>& destinations) const {
    std::vector<NavigationEntry> out;
    for (const ShellDestination& d : destinations)
        out.push_back({d.label, d.icon});
    return out;
}

void HomeShell::buildFrame() {
    std::vector<ShellDestination> all = destinations();
    const AppDefinition& definition = controller_.definition();

    // The focus in the header or the navigation stays there: taken off the old parts before they
    // go (Qt would hand it on to the page), and given to their counterpart in the new ones.
    QWidget* focus = QApplication::focusWidget();
    const bool inNavigation =
        focus && ((rail_ && rail_->isAncestorOf(focus)) || drawer_->isAncestorOf(focus) ||
                  (header_ && focus == header_->drawerButton()));
    const bool inHeader = focus && !inNavigation && header_ && header_->isAncestorOf(focus);
    const QString focusName = inHeader ? focus->accessibleName() : QString();
    if (inNavigation || inHeader) focus->clearFocus();

    // Old parts may be mid-way through the click that led here; they go once it is over.
    if (header_) {
        header_->hide();
        header_->deleteLater();
    }
    std::function<void()> drawerOpener;
    if (!wide_) drawerOpener = [this] { openDrawer(); };
    header_ =
        new AppHeader(definition.title, definition.icon, definition.slug, {}, wide_, drawerOpener, this);
    layout_->insertWidget(0, header_);

    if (rail_) {
        rail_->hide();
        rail_->deleteLater();
        rail_ = nullptr;
    }
    if (wide_) {
        rail_ = new NavigationRail(
            entries(all), selectedIndex_, width() >= extendedFrom, [this](int index) { select(index); },
            this);
        body_->insertWidget(0, rail_);
        drawer_->close();
    }
    divider_->setVisible(wide_);
    drawer_->setEntries(entries(all), selectedIndex_);
    order_focus_chain({header_, rail_, page_});

    QWidget* again = nullptr;
    if (inNavigation)
        again = section_control(rail_, header_, selectedIndex_);
    else if (inHeader)
        for (QWidget* w : tab_stops_in(header_))
            if (w->accessibleName() == focusName) again = w;
    if (!again && inHeader) again = header_->languageButton();
    if (again) again->setFocus(Qt::OtherFocusReason);
}

void HomeShell::buildPage(std::vector<ShellDestination>& all) {
    // The focus on the page that goes (a button that opened another section) moves to the new
    // section's entry, rather than wherever Qt would hand it on.
    QWidget* focus = QApplication::focusWidget();
    const bool inPage = focus && page_ && page_->isAncestorOf(focus);
    if (inPage) focus->clearFocus();
    if (page_) {
        page_->hide();
        page_->deleteLater();
    }
    page_ = all[std::size_t(selectedIndex_)].buildPage();
    page_->setParent(this);
    body_->addWidget(page_, 1);
    page_->show();
    order_focus_chain({header_, rail_, page_});
    if (inPage) section_control(rail_, header_, selectedIndex_)->setFocus(Qt::OtherFocusReason);
}

void HomeShell::select(int index) {
    std::vector<ShellDestination> all = destinations();
    if (index < 0 || index >= int(all.size())) index = 0;
    bool changed = index != selectedIndex_;
    selectedIndex_ = index;
    if (rail_) rail_->setSelected(index);
    drawer_->setEntries(entries(all), selectedIndex_);
    if (changed)
        buildPage(all);
    else if (page_)
        page_->rebuild();
}

void HomeShell::retranslate() {
    // Relabelled in place rather than built again, so that the focused control keeps the focus;
    // the page rebuilds and finds its focused control again by name.
    std::vector<ShellDestination> all = destinations();
    header_->retranslate();
    if (rail_) rail_->setEntries(entries(all));
    drawer_->setEntries(entries(all), selectedIndex_);
    if (page_) page_->rebuild();
}

std::vector<QWidget*> HomeShell::tabOrder() const {
    // An open drawer keeps the focus to itself: nothing behind the scrim can be reached.
    if (drawer_->isOpen()) return tab_stops_in(drawer_);
    std::vector<QWidget*> order = tab_stops_in(header_);
    for (const QWidget* part : {static_cast<const QWidget*>(rail_), static_cast<const QWidget*>(page_)}) {
        std::vector<QWidget*> stops = tab_stops_in(part);
        order.insert(order.end(), stops.begin(), stops.end());
    }
    return order;
}

bool HomeShell::moveFocus(bool next) {
    return move_focus_among(tabOrder(), next);
}

bool HomeShell::focusNextPrevChild(bool next) {
    // Parts built again (the header after a resize, the page after a change) join the end of the
    // window's focus chain; Tab follows the reading order instead: header, navigation, page.
    return moveFocus(next) || QWidget::focusNextPrevChild(next);
}

void HomeShell::openDrawer() {
    drawer_->open();
}

void HomeShell::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    bool wide = width() >= wideFrom;
    if (wide != wide_) {
        wide_ = wide;
        buildFrame();
    } else if (rail_) {
        rail_->setExtended(width() >= extendedFrom);
    }
}

} // namespace tessaly
