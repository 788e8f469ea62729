#pragma once

#include "records/definition.h"
#include "records/listeners.h"
#include "ui/shell/page_stack_page.h"

#include <QCoroTask>
#include <functional>
#include <string>
#include <vector>

class QScrollArea;

namespace tessaly {

class AppButton;
class AppController;
class DetailFieldRow;
class IconButton;
class RelatedListView;
class StatusBadge;
class TextView;
struct PrintableDocument;

// Hands a built document to printing; the document buttons show only once it is installed.
using PrintRecordDocumentHook =
    std::function<QCoro::Task<void>(QWidget* from, AppController& controller, PrintableDocument document)>;
PrintRecordDocumentHook& print_record_document_hook();

// One record of any table, found by table key and id at every drawing: its badge, fields,
// computed values, actions, documents and the records of the tables that belong to it. It
// redraws whenever the controller tells of a change, and shows "Deleted" while the record is gone.
class RecordDetailPage : public StackPage {
public:
    RecordDetailPage(AppController& controller, std::string tableKey, std::string recordId,
                     QWidget* parent = nullptr);
    ~RecordDetailPage() override;

    const std::string& tableKey() const { return tableKey_; }
    const std::string& recordId() const { return recordId_; }
    // Draws the page again from the store.
    void rebuild();
    bool isDeleted() const { return deleted_; }

    struct RelatedSection {
        std::string tableKey;
        TextView* heading = nullptr;
        AppButton* addButton = nullptr;
        RelatedListView* list = nullptr; // while there are any
        TextView* empty = nullptr;       // "None yet." otherwise
    };
    const std::vector<RelatedSection>& relatedSections() const { return related_; }
    const std::vector<DetailFieldRow*>& fieldRows() const { return fieldRows_; }
    const std::vector<DetailFieldRow*>& computedRows() const { return computedRows_; }
    const std::vector<AppButton*>& actionButtons() const { return actionButtons_; }
    const std::vector<AppButton*>& documentButtons() const { return documentButtons_; }
    StatusBadge* badge() const { return badge_; }
    IconButton* editButton() const { return edit_; }
    IconButton* deleteButton() const { return delete_; }
    QWidget* deletedState() const { return deletedState_; }

    // The operations behind the controls.
    QCoro::Task<void> edit();
    QCoro::Task<void> addRelated(std::string tableKey);
    QCoro::Task<void> runAction(std::size_t index);
    QCoro::Task<void> deleteRecord();

private:
    QWidget* buildBody(const TableDefinition& table, const Record& record);
    void addButtons(QWidget* parent, QLayout* layout, const TableDefinition& table, const Record& record);
    void addRelatedSection(QWidget* parent, class QVBoxLayout* layout, const TableDefinition& related,
                           const Record& record);

    AppController& controller_;
    const std::string tableKey_;
    const std::string recordId_;
    Listeners::Id listener_ = 0;
    IconButton* edit_;
    IconButton* delete_;
    QScrollArea* scroll_ = nullptr;
    QWidget* deletedState_ = nullptr;
    bool deleted_ = false;
    StatusBadge* badge_ = nullptr;
    std::vector<DetailFieldRow*> fieldRows_;
    std::vector<DetailFieldRow*> computedRows_;
    std::vector<AppButton*> actionButtons_;
    std::vector<AppButton*> documentButtons_;
    std::vector<RelatedSection> related_;
};

// Tables related to a table: those whose parent field refers to it, in the definition's order.
std::vector<const TableDefinition*> related_tables(const AppDefinition& definition,
                                                   const std::string& tableKey);
// The records of `related` that belong to the parent record, in the order of its related list.
std::vector<const Record*> related_records(const RecordStore& store, const TableDefinition& related,
                                           const std::string& parentId);

} // namespace tessaly
