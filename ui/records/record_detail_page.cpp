#include "ui/records/record_detail_page.h"

#include "records/app_controller.h"
#include "records/money_formatter.h"
#include "records/printable_document.h"
#include "records/translation.h"
#include "ui/dashboard/hero_card.h"
#include "ui/dialogs/confirm_delete_dialog.h"
#include "ui/records/record_detail_parts.h"
#include "ui/records/record_list_tile.h"
#include "ui/records/record_pages.h"
#include "ui/records/related_list.h"
#include "ui/records/status_badge.h"
#include "ui/shell/page_stack.h"
#include "ui/shell/page_stack_bar.h"
#include "ui/theme/icons.h"
#include "ui/widgets/app_button.h"
#include "ui/widgets/card.h"
#include "ui/widgets/flow_layout.h"
#include "ui/widgets/operation.h"
#include "ui/widgets/scroll_column.h"
#include "ui/widgets/text_view.h"
#include "ui/widgets/wrapped_text.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QPointer>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>
#include <algorithm>

namespace tessaly {

namespace {
QString qs(const std::string& s) {
    return QString::fromStdString(s);
}

QCoro::Task<void> open_editor(QPointer<QWidget> from, AppController* controller, Record record) {
    if (!from) co_return;
    auto editing = open_record_editor(from, *controller, std::move(record));
    co_await std::move(editing);
}

// Runs the action on the stored record, looked up again now that the click is being handled.
QCoro::Task<void> run_stored_action(std::function<QCoro::Task<void>(RecordActionContext)> run,
                                    std::shared_ptr<PageContext> context, AppController* controller,
                                    std::string tableKey, std::string id) {
    Record* stored = controller->store().recordById(tableKey, id);
    if (!stored || !run) co_return;
    auto running = run(RecordActionContext{context.get(), controller, stored});
    co_await std::move(running);
}

QCoro::Task<void> delete_stored(AppController* controller, std::string tableKey, std::string id) {
    const Record* stored = controller->store().recordById(tableKey, id);
    if (!stored) co_return;
    const Record record = *stored; // the delete takes it out of the store
    auto deleting = controller->deleteRecord(record);
    co_await std::move(deleting);
}

QCoro::Task<void> print_document(QPointer<QWidget> from, AppController* controller,
                                 DocumentDefinition document, std::string tableKey, std::string id) {
    const Record* stored = controller->store().recordById(tableKey, id);
    PrintRecordDocumentHook print = print_record_document_hook();
    if (!from || !stored || !document.build || !print) co_return;
    auto printing = print(from, *controller, document.build(*stored, controller->store()));
    co_await std::move(printing);
}
} // namespace

PrintRecordDocumentHook& print_record_document_hook() {
    static PrintRecordDocumentHook hook;
    return hook;
}

std::vector<const TableDefinition*> related_tables(const AppDefinition& definition,
                                                   const std::string& tableKey) {
    std::vector<const TableDefinition*> out;
    for (const TableDefinition& t : definition.tables) {
        if (!t.parentField) continue;
        const FieldDefinition* parent = t.field(*t.parentField);
        if (parent && parent->kind == FieldKind::ref && parent->refTable == tableKey) out.push_back(&t);
    }
    return out;
}

std::vector<const Record*> related_records(const RecordStore& store, const TableDefinition& related,
                                           const std::string& parentId) {
    std::vector<const Record*> rows =
        store.recordsWhere(related.key, *related.parentField, json::string(parentId));
    if (related.newestFirst) {
        // The greatest number first; records with equal numbers (or none) newest first.
        // Each number is read once, not at every comparison: a hall can have thousands of bookings.
        std::vector<std::pair<std::string, const Record*>> keyed;
        keyed.reserve(rows.size());
        for (auto it = rows.rbegin(); it != rows.rend(); ++it)
            keyed.emplace_back((*it)->textValue("number"), *it);
        std::stable_sort(keyed.begin(), keyed.end(),
                         [](const auto& a, const auto& b) { return a.first > b.first; });
        for (std::size_t i = 0; i < keyed.size(); ++i)
            rows[i] = keyed[i].second;
    }
    return rows;
}

RecordDetailPage::RecordDetailPage(AppController& controller, std::string tableKey, std::string recordId,
                                   QWidget* parent)
    : StackPage({}, parent)
    , controller_(controller)
    , tableKey_(std::move(tableKey))
    , recordId_(std::move(recordId))
    , edit_(new IconButton("edit", qs(translate("Edit"))))
    , delete_(new IconButton("delete", qs(translate("Delete")))) {
    edit_->setObjectName("edit");
    delete_->setObjectName("delete");
    topBar()->addAction(edit_);
    topBar()->addAction(delete_);
    topBar()->addEndSpacing(4);
    connect(edit_, &QAbstractButton::clicked, this, [this] { edit(); });
    connect(delete_, &QAbstractButton::clicked, this, [this] { deleteRecord(); });
    listener_ = controller_.addListener([this](const DataChange& change) {
        if (change.kind != DataChange::Kind::SyncStarted) rebuild();
    });
    rebuild();
}

RecordDetailPage::~RecordDetailPage() {
    controller_.removeListener(listener_);
}

void RecordDetailPage::rebuild() {
    // Every figure, the badge and the actions ask for the same related records: once each.
    RememberedQueries remember(controller_.store());
    const TableDefinition* table = controller_.definition().table(tableKey_);
    const Record* record = controller_.store().recordById(tableKey_, recordId_);

    // The control that had the focus is made anew: find it again by its name afterwards.
    QWidget* focus = QApplication::focusWidget();
    QString focusName;
    bool focusInBody = focus && body() && body()->isAncestorOf(focus);
    if (focusInBody) focusName = focus->objectName();
    // In a related list, the current row too.
    std::optional<std::string> focusRow;
    if (auto* list = dynamic_cast<RelatedListView*>(focusInBody ? focus : nullptr))
        focusRow = list->currentRecordId();

    badge_ = nullptr;
    fieldRows_.clear();
    computedRows_.clear();
    actionButtons_.clear();
    documentButtons_.clear();
    related_.clear();

    if (!record || !table) {
        deleted_ = true;
        topBar()->setTitle({});
        edit_->hide();
        delete_->hide();
        scroll_ = nullptr;
        deletedState_ = new QWidget;
        auto* layout = new QVBoxLayout(deletedState_);
        layout->addStretch(1);
        layout->addWidget(new HeroCard(icon_asset_name(table ? table->icon : std::string()),
                                       qs(translate("Deleted")), {}, deletedState_));
        layout->addStretch(2);
        setBody(deletedState_);
        if (focusInBody || (focus && focus->isHidden())) topBar()->backButton()->setFocus();
        return;
    }

    deleted_ = false;
    deletedState_ = nullptr;
    topBar()->setTitle(join_parts({qs(translate(table->singularLabel)), qs(controller_.recordTitle(record))},
                                  QString::fromUtf8(" \u00B7 ")));
    edit_->show();
    delete_->show();
    if (!scroll_) {
        scroll_ = make_vertical_scroll_area(); // Tab goes to the controls, not to the scrolling area
        setBody(scroll_);
    }
    const int scrolled = scroll_->verticalScrollBar()->value();
    QWidget* content = buildBody(*table, *record);
    if (QWidget* old = scroll_->takeWidget()) {
        old->hide();
        old->deleteLater(); // it may hold the button whose click led here
    }
    scroll_->setWidget(content);
    scroll_->verticalScrollBar()->setValue(scrolled);
    if (focusInBody) {
        QWidget* again = focusName.isEmpty() ? nullptr : content->findChild<QWidget*>(focusName);
        if (again && !again->isEnabled()) again = nullptr;
        if (auto* list = dynamic_cast<RelatedListView*>(again); list && focusRow)
            list->setCurrentRecord(*focusRow);
        (again ? again : static_cast<QWidget*>(topBar()->backButton()))->setFocus(Qt::OtherFocusReason);
    }
}

QWidget* RecordDetailPage::buildBody(const TableDefinition& table, const Record& record) {
    const RecordStore& store = controller_.store();
    auto* content = new ScrollColumn;
    auto* layout = new QVBoxLayout(content);
    layout->setContentsMargins(20, 20, 20, 20);
    layout->setSpacing(0);

    if (table.statusBadge) {
        if (std::optional<Badge> badge = table.statusBadge(record, store)) {
            badge_ = new StatusBadge(qs(badge->label), QColor(QRgb(badge->colour.rgb)), content);
            layout->addWidget(badge_, 0, Qt::AlignLeading);
            layout->addSpacing(12);
        }
    }

    auto* fields = new Card(content);
    auto* fieldFlow = new FlowLayout(fields, 16, 0);
    fieldFlow->setItemsAtTop(true);
    fieldFlow->setContentsMargins(16, 16, 16, 16);
    if (table.numberPrefix) {
        fieldRows_.push_back(
            new DetailFieldRow("Number", qs(record.textValue("number")), std::nullopt, fields));
        fieldFlow->addWidget(fieldRows_.back());
    }
    for (const FieldDefinition& field : table.fields) {
        fieldRows_.push_back(new DetailFieldRow(
            field.label, qs(controller_.formatFieldValue(record, field.key)), std::nullopt, fields));
        fieldFlow->addWidget(fieldRows_.back());
    }
    layout->addWidget(fields);

    if (!table.computedValues.empty()) {
        layout->addSpacing(12);
        auto* computed = new TintedCard(content);
        auto* computedFlow = new FlowLayout(computed, 16, 0);
        computedFlow->setItemsAtTop(true);
        computedFlow->setContentsMargins(16, 16, 16, 16);
        for (const ComputedValue& value : table.computedValues) {
            const double result = value.compute ? value.compute(record, store) : 0.0;
            std::optional<QColor> colour;
            if (value.colour) colour = QColor(QRgb(value.colour(record, store).rgb));
            computedRows_.push_back(new DetailFieldRow(
                value.label, qs(format_display_value(controller_, Cell(result), value.isMoney)), colour,
                computed));
            computedFlow->addWidget(computedRows_.back());
        }
        layout->addWidget(computed);
    }

    layout->addSpacing(8);
    auto* buttons = new QWidget(content);
    auto* buttonFlow = new FlowLayout(buttons, 10, 10);
    addButtons(buttons, buttonFlow, table, record);
    if (buttonFlow->count() > 0) {
        buttonFlow->setContentsMargins(0, 4, 0, 4);
        layout->addWidget(buttons);
    } else {
        buttons->hide();
    }

    for (const TableDefinition* related : related_tables(controller_.definition(), table.key))
        addRelatedSection(content, layout, *related, record);
    layout->addStretch(1);
    return content;
}

void RecordDetailPage::addButtons(QWidget* parent, QLayout* layout, const TableDefinition& table,
                                  const Record& record) {
    const RecordStore& store = controller_.store();
    for (std::size_t i = 0; i < table.actions.size(); ++i) {
        const RecordAction& action = table.actions[i];
        if (action.isApplicable && !action.isApplicable(record, store)) continue;
        auto* button = new AppButton(AppButton::Kind::lesser, icon_asset_name(action.icon),
                                     qs(translate(action.label)), parent);
        button->setObjectName(qs("action-" + action.label));
        connect(button, &QAbstractButton::clicked, this, [this, i] { runAction(i); });
        actionButtons_.push_back(button);
        layout->addWidget(button);
    }
    // Documents are offered once printing is there to take them.
    if (!print_record_document_hook()) return;
    for (const DocumentDefinition& document : table.documents) {
        auto* button = new AppButton(AppButton::Kind::lesser, "print", qs(translate(document.title)), parent);
        button->setObjectName(qs("document-" + document.title));
        connect(button, &QAbstractButton::clicked, this, [this, button, document] {
            std::function<QCoro::Task<void>()> printing = [from = QPointer<QWidget>(this), c = &controller_,
                                                           document, table = tableKey_, id = recordId_] {
                return print_document(from, c, document, table, id);
            };
            start_operation(this, button, std::move(printing));
        });
        documentButtons_.push_back(button);
        layout->addWidget(button);
    }
}

void RecordDetailPage::addRelatedSection(QWidget* parent, QVBoxLayout* layout, const TableDefinition& related,
                                         const Record& record) {
    RelatedSection section;
    section.tableKey = related.key;
    layout->addSpacing(20);
    auto* heading = new QHBoxLayout;
    heading->setSpacing(8);
    section.heading = new TextView(qs(translate(related.pluralLabel)), TextStyle::title, parent);
    section.heading->setStyle(TextStyle::title, QFont::Bold);
    section.heading->setMaxLines(1);
    heading->addWidget(section.heading, 1, Qt::AlignVCenter);
    section.addButton = new AppButton(
        AppButton::Kind::text, "add",
        qs(translate("Add {what}", {{"what", json::string(label_in_sentence(related.singularLabel))}})),
        parent);
    section.addButton->setObjectName(qs("add-" + related.key));
    connect(section.addButton, &QAbstractButton::clicked, this,
            [this, key = related.key] { addRelated(key); });
    heading->addWidget(section.addButton, 0, Qt::AlignVCenter);
    layout->addLayout(heading);
    layout->addSpacing(4);

    std::vector<const Record*> rows = related_records(controller_.store(), related, record.id);
    if (rows.empty()) {
        section.empty = new TextView(qs(translate("None yet.")), TextStyle::label, parent);
        section.empty->setColour(ColourRole::muted);
        section.empty->setContentsMargins(8, 8, 8, 8);
        layout->addWidget(section.empty);
    } else {
        auto* card = new Card(parent);
        auto* column = new QVBoxLayout(card);
        column->setContentsMargins(1, 4, 1, 4); // inside the card's outline
        std::vector<std::string> ids;
        ids.reserve(rows.size());
        for (const Record* row : rows)
            ids.push_back(row->id);
        section.list = new RelatedListView(card);
        section.list->setObjectName(qs("related-" + related.key));
        section.list->setRelatedModel(
            new RelatedRecordsModel(controller_, related, std::move(ids), section.list));
        section.list->setOpenHandler([list = section.list, key = related.key](int row) {
            if (open_record_hook()) open_record_hook()(list, key, list->relatedModel()->recordId(row));
        });
        column->addWidget(section.list);
        layout->addWidget(card);
    }
    related_.push_back(std::move(section));
}

QCoro::Task<void> RecordDetailPage::edit() {
    const Record* stored = controller_.store().recordById(tableKey_, recordId_);
    if (!stored) co_return;
    // A copy, so that a refused save leaves the stored record as it was. The editor covers the
    // page at once, so the control needs no guard against a second press.
    Record copy{stored->table, stored->id, stored->values};
    auto editing = open_editor(this, &controller_, std::move(copy));
    co_await std::move(editing);
}

QCoro::Task<void> RecordDetailPage::addRelated(std::string key) {
    const TableDefinition* related = controller_.definition().table(key);
    if (!related || !related->parentField) co_return;
    Record record = controller_.newRecord(*related, {{*related->parentField, json::string(recordId_)}});
    auto adding = open_editor(this, &controller_, std::move(record));
    co_await std::move(adding);
}

QCoro::Task<void> RecordDetailPage::runAction(std::size_t index) {
    const TableDefinition* table = controller_.definition().table(tableKey_);
    if (!table || index >= table->actions.size()) co_return;
    const RecordAction& action = table->actions[index];
    const QString name = qs("action-" + action.label);
    QWidget* control = nullptr;
    for (AppButton* b : actionButtons_)
        if (b->objectName() == name) control = b;
    // The operation gives the focus back to the button, or to the one in its place once the page
    // has been built anew or the action is offered no more.
    std::function<QCoro::Task<void>()> running =
        [run = action.run, context = std::make_shared<PageContext>(this), c = &controller_, table = tableKey_,
         id = recordId_] { return run_stored_action(run, context, c, table, id); };
    co_await run_operation(this, control, std::move(running));
}

QCoro::Task<void> RecordDetailPage::deleteRecord() {
    QPointer<RecordDetailPage> self(this);
    const TableDefinition* table = controller_.definition().table(tableKey_);
    const Record* stored = controller_.store().recordById(tableKey_, recordId_);
    if (!table || !stored) co_return;
    QString title = qs(
        translate("Delete this {what}?", {{"what", json::string(label_in_sentence(table->singularLabel))}}));
    QString text = delete_confirmation_text(controller_, *stored);
    auto asking = confirm_delete_dialog(this, title, text);
    const bool confirmed = co_await std::move(asking);
    if (!confirmed || !self) co_return;
    std::function<QCoro::Task<void>()> deleting = [c = &controller_, table = tableKey_, id = recordId_] {
        return delete_stored(c, table, id);
    };
    const bool deleted = co_await run_operation(this, delete_, std::move(deleting));
    if (self && deleted) finish(false);
}

} // namespace tessaly
