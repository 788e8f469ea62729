#pragma once

#include "ui/shell/page_stack_result.h"

#include <QCoroTask>
#include <QElapsedTimer>
#include <QString>
#include <QWidget>
#include <memory>

class QVBoxLayout;

namespace tessaly {

class PageTopBar;

// A page opened on top of the main frame: a top bar with a back control, the title and actions
// at its end, and a body below. Esc and the back control leave it; Enter presses the focused
// button. It closes once, with a result that its opener may await.
class StackPage : public QWidget {
public:
    explicit StackPage(const QString& title = {}, QWidget* parent = nullptr);
    ~StackPage() override;

    PageTopBar* topBar() const { return topBar_; }
    // Puts the body below the top bar, replacing the one before.
    void setBody(QWidget* body);
    QWidget* body() const { return body_; }

    // The user asks to leave (Esc, the back control). Closes at once with false unless a page
    // has something to ask first.
    virtual void requestLeave();
    // Closes the page with its result; later calls do nothing.
    void finish(bool result);
    bool isFinished() const { return state_->done(); }
    // Completes with the result once the page has closed, also when it is destroyed unclosed.
    QCoro::Task<bool> closed();

    // Gives the focus to the page's first control; called when it comes on top.
    virtual void takeFocus();
    // Milliseconds since the page began to be made.
    qint64 age() const { return made_.elapsed(); }

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void settle(bool result);

    QElapsedTimer made_;
    std::shared_ptr<PendingResult> state_ = PendingResult::make();
    QVBoxLayout* layout_;
    PageTopBar* topBar_;
    QWidget* body_ = nullptr;
};

} // namespace tessaly
