#pragma once

#include "records/definition.h"
#include "ui/shell/shell_page.h"

#include <functional>
#include <string>

class QMenu;
class QStackedLayout;
class QVBoxLayout;

namespace tessaly {

class AppButton;
class AppController;
class FilterDropDown;
class HeroCard;
class IconButton;
class ProgressRing;
class RecordListModel;
class RecordListView;
class SearchBox;

// The list of one table's records: a search box, a filter on the table's first choice field,
// "New {what}", a menu with the table's import and export, and the records, newest first where
// the table asks, or an empty state. The search and filter start empty with every new screen;
// the main frame makes one per table.
class RecordListScreen : public ShellPage {
public:
    RecordListScreen(AppController& controller, const TableDefinition& table, QWidget* parent = nullptr);
    ~RecordListScreen() override;

    const std::string& tableKey() const { return table_.key; }
    // The texts in the current language; the rows follow the controller by themselves.
    void rebuild() override;

    // The "More" menu's entries.
    void exportTable();
    void importFile();

    // Parts, for tests.
    SearchBox* searchBox() const { return search_; }
    FilterDropDown* filterBox() const { return filter_; } // nullptr for a table without a choice field
    AppButton* newButton() const { return newButton_; }
    IconButton* moreButton() const { return moreButton_; }
    QMenu* moreMenu() const { return moreMenu_; }
    RecordListView* list() const { return list_; }
    RecordListModel* model() const { return model_; }
    HeroCard* emptyState() const { return empty_; } // nullptr while records are listed
    ProgressRing* busyIndicator() const { return busy_; }

private:
    void updateTexts();
    void updateFilterEntries();
    void updateEmptyState();
    void openRow(int row);
    void newRecord();
    // Shows or hides the busy ring while an import or export reads or makes its rows.
    std::function<void(bool)> busyShower();

    AppController& controller_;
    const TableDefinition& table_;
    RecordListModel* model_;
    SearchBox* search_;
    FilterDropDown* filter_ = nullptr;
    AppButton* newButton_;
    IconButton* moreButton_;
    QMenu* moreMenu_;
    ProgressRing* busy_;
    RecordListView* list_;
    QWidget* emptyPage_;
    QVBoxLayout* emptyLayout_;
    QStackedLayout* body_;
    HeroCard* empty_ = nullptr;
    QString emptyKey_;     // title and text the empty state shows, to make it anew only when they change
    std::string language_; // of the texts shown
};

} // namespace tessaly
