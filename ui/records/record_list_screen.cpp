/*
 * Puts a table's list screen together: a row of tools above a stack that shows either the list or
 * an empty page. The search box and the filter feed the model, and the model's signals lead back
 * to updateEmptyState(), which picks the page. The translated texts are set in updateTexts(), once
 * at construction and again when rebuild() finds another language. Creating, importing and
 * exporting run as coroutines handed to start_operation() with the button they belong to.
 */
#include "ui/records/record_list_screen.h"

#include "exchange/csv_export.h"
#include "records/app_controller.h"
#include "records/translation.h"
#include "ui/dashboard/hero_card.h"
#include "ui/records/record_list_controls.h"
#include "ui/records/record_list_import.h"
#include "ui/records/record_list_model.h"
#include "ui/records/record_list_view.h"
#include "ui/records/record_pages.h"
#include "ui/theme/app_theme.h"
#include "ui/theme/icons.h"
#include "ui/widgets/app_button.h"
#include "ui/widgets/card.h"
#include "ui/widgets/flow_layout.h"
#include "ui/widgets/operation.h"

#include <QMenu>
#include <QPointer>
#include <QStackedLayout>
#include <QVBoxLayout>

namespace tessaly {

namespace {
constexpr int pageMargin = 16;

QString qs(const std::string& s) {
    return QString::fromStdString(s);
}

QString with_what(const char* text, const std::string& label) {
    return qs(translate(text, {{"what", json::string(label_in_sentence(label))}}));
}
} // namespace

RecordListScreen::RecordListScreen(AppController& controller, const TableDefinition& table, QWidget* parent)
    : ShellPage(parent)
    , controller_(controller)
    , table_(table)
    , model_(new RecordListModel(controller, table, this)) {
    setObjectName(qs("records-" + table.key));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(pageMargin, pageMargin, pageMargin, 0);
    layout->setSpacing(8);

    // The tool row; its items wrap onto further lines in a narrow window.
    auto* tools = new QWidget(this);
    auto* flow = new FlowLayout(tools, 12, 8);
    flow->setContentsMargins(0, 0, 0, 0);
    search_ = new SearchBox(tools);
    flow->addWidget(search_);
    connect(search_, &QLineEdit::textChanged, this,
            [this](const QString& text) { model_->setSearchText(text); });
    // Without a filter field filter_ stays null, and the tab order and updateFilterEntries() test
    // for that.
    if (model_->filterField()) {
        filter_ = new FilterDropDown(tools);
        flow->addWidget(filter_);
        // The model gets the entry's English value, not the text shown, so a change of language
        // does not disturb the filter.
        connect(filter_, &QComboBox::currentIndexChanged, this,
                [this] { model_->setFilterValue(filter_->currentValue()); });
    }
    // Created without a text, like the other controls; updateTexts() fills them in at the end of
    // the constructor.
    newButton_ = new AppButton(AppButton::Kind::main, "add", {}, tools);
    flow->addWidget(newButton_);
    connect(newButton_, &QAbstractButton::clicked, this, &RecordListScreen::newRecord);
    moreButton_ = new IconButton("more_vert", {}, tools);
    flow->addWidget(moreButton_);
    moreMenu_ = new QMenu(this);
    connect(moreButton_, &QAbstractButton::clicked, this,
            [this] { popup_menu_below(*moreMenu_, *moreButton_); });
    busy_ = new ProgressRing(tools);
    busy_->hide();
    flow->addWidget(busy_);
    layout->addWidget(tools);

    // Created without a parent; addLayout() below makes it part of the screen's layout.
    body_ = new QStackedLayout;
    list_ = new RecordListView(this);
    list_->setRecordModel(model_);
    list_->setOpenHandler([this](int row) { openRow(row); });
    body_->addWidget(list_);
    emptyPage_ = new QWidget(this);
    emptyLayout_ = new QVBoxLayout(emptyPage_);
    emptyLayout_->setContentsMargins(0, 0, 0, 0);
    body_->addWidget(emptyPage_);
    layout->addLayout(body_, 1);

    // A reset (a new search) starts at the top, but the row the user was on stays current.
    auto currentId = std::make_shared<std::string>();
    // The two lambdas share one string. The id has to be read here, while the old rows still
    // stand, because row numbers mean nothing after the reset.
    connect(model_, &QAbstractItemModel::modelAboutToBeReset, this, [this, currentId] {
        const QModelIndex current = list_->currentIndex();
        *currentId = current.isValid() ? model_->recordId(current.row()) : std::string();
    });
    connect(model_, &QAbstractItemModel::modelReset, this, [this, currentId] {
        // rowOf() gives -1 when the new search hides the record; no row is made current then.
        const int row = currentId->empty() ? -1 : model_->rowOf(*currentId);
        if (row >= 0)
            list_->selectionModel()->setCurrentIndex(model_->index(row), QItemSelectionModel::ClearAndSelect);
        updateEmptyState();
    });
    connect(model_, &QAbstractItemModel::rowsInserted, this, &RecordListScreen::updateEmptyState);
    connect(model_, &QAbstractItemModel::rowsRemoved, this, &RecordListScreen::updateEmptyState);
    connect(model_, &QAbstractItemModel::dataChanged, this, &RecordListScreen::updateEmptyState);

    // Each call links just two widgets, so the calls form a chain: search, filter if there is one,
    // new, more, list.
    setTabOrder(search_, filter_ ? static_cast<QWidget*>(filter_) : newButton_);
    if (filter_) setTabOrder(filter_, newButton_);
    setTabOrder(newButton_, moreButton_);
    setTabOrder(moreButton_, list_);
    // Remembered so that the first rebuild() in the same language does not make all the texts
    // again.
    language_ = Translations::instance().currentLanguage.value();
    updateTexts();
}

RecordListScreen::~RecordListScreen() = default;

void RecordListScreen::rebuild() {
    // The frame asks after every change of data too; the rows follow those by themselves.
    const std::string& language = Translations::instance().currentLanguage.value();
    if (language == language_) {
        updateEmptyState(); // the table may have emptied while nothing was shown
        return;
    }
    language_ = language;
    updateTexts();
    list_->relayoutRows(); // the one row height follows the language's script
}

void RecordListScreen::updateTexts() {
    search_->setPlaceholderText(with_what("Search {what}", table_.pluralLabel));
    search_->setAccessibleName(search_->placeholderText());
    newButton_->setText(with_what("New {what}", table_.singularLabel));
    list_->setAccessibleName(qs(translate(table_.pluralLabel)));
    const QString more = qs(translate("More"));
    moreButton_->setToolTip(more);
    moreButton_->setAccessibleName(more);
    // Clearing deletes the actions the menu owns, and their connections go with them, so making
    // them anew for each language does not leave an action connected twice.
    moreMenu_->clear();
    QAction* import = moreMenu_->addAction(qs(translate("Import from CSV or Excel")));
    import->setData(QStringLiteral("import"));
    QAction* exportAction = moreMenu_->addAction(qs(translate("Export CSV")));
    exportAction->setData(QStringLiteral("export"));
    connect(import, &QAction::triggered, this, &RecordListScreen::importFile);
    connect(exportAction, &QAction::triggered, this, &RecordListScreen::exportTable);
    updateFilterEntries();
    emptyKey_.clear(); // the empty state's texts are made again in the current language
    updateEmptyState();
}

void RecordListScreen::updateFilterEntries() {
    if (!filter_) return;
    // The pointer is not null here: filter_ exists only when the model has a filter field.
    const FieldDefinition& field = *model_->filterField();
    // The empty value behind "All" is what the model takes as no filter.
    std::vector<std::pair<QString, std::string>> entries = {{qs(translate("All")), std::string()}};
    for (const std::string& choice : field.choices)
        entries.emplace_back(qs(translate(choice)), choice);
    // The choice comes from the model, so it survives the refilling. setEntries() blocks the
    // signals, so the filter is not applied a second time.
    filter_->setEntries(entries, model_->filterValue());
    filter_->setAccessibleName(qs(translate(field.label)));
}

// Called after every kind of change to the rows, so it must be cheap when nothing changes: the
// card is built again only when its texts differ from those it shows.
void RecordListScreen::updateEmptyState() {
    if (model_->rowCount() > 0) {
        body_->setCurrentWidget(list_);
        if (empty_) {
            // deleteLater() waits for the event loop, since this method often runs inside a signal
            // of the model. Clearing the pointer at once keeps the card from being used or deleted
            // again.
            empty_->deleteLater();
            empty_ = nullptr;
            emptyKey_.clear();
        }
        return;
    }
    // Whether the table holds records at all decides between the two, not the search or filter.
    const bool anyRecord = model_->tableSize() > 0;
    const QString title =
        anyRecord ? qs(translate("No matches")) : with_what("No {what} yet", table_.pluralLabel);
    const QString text =
        qs(translate(anyRecord ? "Try another search." : "Add your first one with the New button."));
    const QString key = title + '\n' + text;
    if (!empty_ || key != emptyKey_) {
        if (empty_) empty_->deleteLater();
        // takeAt() hands over the layout item, which must be deleted here. That frees the old
        // stretches but not the card, which is a widget and goes by its own deleteLater().
        while (QLayoutItem* item = emptyLayout_->takeAt(0))
            delete item;
        empty_ = new HeroCard(icon_asset_name(table_.icon), title, text, emptyPage_);
        // The stretches of 1 and 2 place the card above the middle: of 300 spare pixels, 100 go
        // above it and 200 below.
        emptyLayout_->addStretch(1);
        emptyLayout_->addWidget(empty_);
        emptyLayout_->addStretch(2);
        emptyKey_ = key;
    }
    body_->setCurrentWidget(emptyPage_);
}

void RecordListScreen::openRow(int row) {
    // recordId() does not check its row, so one outside the list is stopped here.
    if (row < 0 || row >= model_->rowCount()) return;
    open_record_detail(this, controller_, table_.key, model_->recordId(row));
}

void RecordListScreen::newRecord() {
    AppController* controller = &controller_;
    const TableDefinition* table = &table_;
    // The captures of a coroutine lambda live in the function object, not in the coroutine's
    // frame. That is why `run` is moved on to start_operation() and not called here, where it
    // would end with this method.
    std::function<QCoro::Task<void>()> run = [this, controller, table]() -> QCoro::Task<void> {
        Record record = controller->newRecord(*table);
        co_await open_record_editor(this, *controller, std::move(record));
    };
    start_operation(this, newButton_, std::move(run));
}

std::function<void(bool)> RecordListScreen::busyShower() {
    // The screen may be gone when a file operation ends.
    return [busy = QPointer<ProgressRing>(busy_)](bool on) {
        if (busy) busy->setVisible(on);
    };
}

void RecordListScreen::exportTable() {
    // The coroutine captures no pointer to the screen, so the export does not depend on the screen
    // staying open. The controller and the table definition must outlive it.
    const AppController* controller = &controller_;
    const TableDefinition* table = &table_;
    std::function<QCoro::Task<void>()> run = [controller, table,
                                              showBusy = busyShower()]() -> QCoro::Task<void> {
        co_await export_whole_table_csv(*controller, *table, showBusy);
    };
    start_operation(this, moreButton_, std::move(run));
}

void RecordListScreen::importFile() {
    AppController* controller = &controller_;
    const TableDefinition* table = &table_;
    // Turns null when the screen is destroyed. run_import_flow() accepts a null screen and then
    // shows no message, as it has no window to show it in.
    QPointer<QWidget> screen = this;
    std::function<QCoro::Task<void>()> run = [screen, controller, table,
                                              showBusy = busyShower()]() -> QCoro::Task<void> {
        co_await run_import_flow(screen, controller, table, showBusy);
    };
    start_operation(this, moreButton_, std::move(run));
}

} // namespace tessaly
