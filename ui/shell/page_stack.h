#pragma once

#include "records/definition.h"

#include <QPointer>
#include <QString>
#include <QWidget>
#include <vector>

namespace tessaly {

class StackPage;

// The pages opened on top of the main frame (a record, an editor, a report). They cover the
// whole window, one above the other; the frame and the pages below stay as they are beneath
// and come back when the page above closes. One stack per window, made on first use.
class PageStack : public QWidget {
public:
    // The stack of the window that holds `from`, made when there is none yet; nullptr for none.
    static PageStack* of(QWidget* from);
    // The stack of that window when it has one.
    static PageStack* find(const QWidget* from);

    // Shows the page on top (taking ownership) and gives it the focus. The widget that had the
    // focus gets it back when the page closes. When making the page kept the window from
    // answering for longer than slowPageMs, the clicks and keys given meanwhile are dropped:
    // they were meant for what the window showed then, not for the new page.
    void push(StackPage* page);
    static constexpr int slowPageMs = 100;
    StackPage* top() const;
    int depth() const { return int(pages_.size()); }
    const std::vector<StackPage*>& pages() const { return pages_; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    // Tab and Shift+Tab go round the controls of the top page only.
    bool focusNextPrevChild(bool next) override;

private:
    friend class StackPage;
    explicit PageStack(QWidget* window);
    // Takes a finished page out: the page below it (or the frame) shows again.
    void remove(StackPage* page);
    // Drops a page that is being destroyed, touching nothing of it.
    void forget(StackPage* page);
    void place();

    struct Entry {
        QPointer<QWidget> focus; // what had the focus when the page above came
        QString focusName;       // to find it again when it was rebuilt meanwhile
        QString focusAccessible;
    };
    std::vector<StackPage*> pages_;
    std::vector<Entry> entries_;
};

// The handle that record actions get for their dialogs and snack bars: the widget they started on.
class PageContext : public UiContext {
public:
    explicit PageContext(QWidget* widget)
        : widget_(widget) {}
    QWidget* widget() const { return widget_; }

private:
    QPointer<QWidget> widget_;
};

// The widget of a context given to the records engine, or nullptr when it has gone.
QWidget* widget_of(UiContext* context);

} // namespace tessaly
