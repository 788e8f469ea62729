/*
 * Runs the life of one stacked page, from building its frame to closing with a result. The back
 * control and Esc go through requestLeave to finish, which settles the shared result, leaves the
 * stack and schedules deletion. Openers awaiting closed() hold that shared result rather than the
 * page, so they may resume after the page is gone.
 */
#include "ui/shell/page_stack_page.h"

#include "ui/shell/page_stack.h"
#include "ui/shell/page_stack_bar.h"
#include "ui/theme/app_theme.h"
#include "ui/widgets/app_button.h"

#include <QAbstractButton>
#include <QApplication>
#include <QKeyEvent>
#include <QPainter>
#include <QVBoxLayout>

namespace tessaly {

StackPage::StackPage(const QString& title, QWidget* parent)
    : QWidget(parent)
    , layout_(new QVBoxLayout(this))
    , topBar_(new PageTopBar(title, this)) {
    // Started before a derived page's constructor builds its content, so the age PageStack::push
    // compares with slowPageMs includes that work.
    made_.start();
    layout_->setContentsMargins(0, 0, 0, 0);
    layout_->setSpacing(0);
    layout_->addWidget(topBar_);
    setFocusPolicy(Qt::NoFocus);
    connect(topBar_->backButton(), &QAbstractButton::clicked, this, [this] { requestLeave(); });
}

// After finish() both steps find nothing left to do. When the stack itself is being destroyed, its
// children go in the QWidget destructor, where the cast yields null, so the stack's lists are not
// touched.
StackPage::~StackPage() {
    settle(false);
    // Deleted without closing (its window went): the stack must not keep it.
    if (auto* stack = dynamic_cast<PageStack*>(parentWidget())) stack->forget(this);
}

// The body must not be null and must differ from the present one, which is scheduled for deletion
// here.
void StackPage::setBody(QWidget* body) {
    if (body_) {
        layout_->removeWidget(body_);
        body_->hide();
        body_->deleteLater();
    }
    body_ = body;
    body_->setParent(this);
    layout_->addWidget(body_, 1);
    // setParent hides a widget, so it has to be shown again.
    body_->show();
}

void StackPage::requestLeave() {
    finish(false);
}

void StackPage::finish(bool result) {
    // Settling marks the page done first, so a second Esc or a call made while the stack moves the
    // focus stops here.
    if (state_->done()) return;
    settle(result);
    if (auto* stack = dynamic_cast<PageStack*>(parentWidget())) stack->remove(this);
    hide();
    deleteLater(); // may be inside the click that closes it
}

void StackPage::settle(bool result) {
    state_->settle(result ? 1 : 0);
}

QCoro::Task<bool> StackPage::closed() {
    auto waiting = PendingResult::wait(state_);
    co_return co_await std::move(waiting) != 0;
}

void StackPage::takeFocus() {
    // The first control after the back control, else the back control itself.
    QWidget* back = topBar_->backButton();
    // Visibility counts the ancestors too, so the page must be shown before this runs, as
    // PageStack::push does. The walk stops where the chain leaves the page.
    for (QWidget* w = back->nextInFocusChain(); w && w != back; w = w->nextInFocusChain()) {
        if (!isAncestorOf(w)) break;
        if (w->isVisible() && w->isEnabled() && (w->focusPolicy() & Qt::TabFocus)) {
            w->setFocus(Qt::OtherFocusReason);
            return;
        }
    }
    back->setFocus(Qt::OtherFocusReason);
}

void StackPage::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
        requestLeave();
        return;
    }
    // Auto-repeat is left out so that a held Enter does not click again and again.
    if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) && !event->isAutoRepeat()) {
        auto* button = dynamic_cast<QAbstractButton*>(QApplication::focusWidget());
        if (button && isAncestorOf(button) && button->isEnabled()) {
            button->click();
            return;
        }
    }
    QWidget::keyPressEvent(event);
}

void StackPage::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.fillRect(rect(), theme_of(this).pageBackground);
}

} // namespace tessaly
