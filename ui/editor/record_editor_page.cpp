/*
 * Shows a form with one editor per field and runs its saving and leaving. The editors share
 * values_, and submit() validates them all, gathers their values and hands these to onSave_ under
 * run_operation. A refusal comes back as a banner and keeps the page open, while success finishes
 * it with true. requestLeave() finishes with false, after a question when something has changed.
 * saving_ holds off a second save and a leave, asking_ a second question, and both coroutines
 * check after waiting that the page still exists.
 */
#include "ui/editor/record_editor_page.h"

#include "records/errors.h"
#include "records/translation.h"
#include "ui/dialogs/app_dialog.h"
#include "ui/editor/field_editor.h"
#include "ui/editor/field_editors.h"
#include "ui/shell/notice_banner.h"
#include "ui/shell/page_stack_bar.h"
#include "ui/theme/app_style.h"
#include "ui/widgets/app_button.h"
#include "ui/widgets/flow_layout.h"
#include "ui/widgets/operation.h"
#include "ui/widgets/scroll_column.h"

#include <QApplication>
#include <QPointer>
#include <QResizeEvent>
#include <QScrollArea>
#include <QScrollBar>
#include <QShortcut>
#include <QVBoxLayout>
#include <memory>

namespace tessaly {

namespace {
constexpr int pagePadding = 20;
constexpr int fieldGap = 16;
constexpr int bannerGap = 12;

using Refusal = std::shared_ptr<std::optional<std::string>>;

// The save, with a refusal kept for the banner; any other failure goes on to run_operation.
QCoro::Task<void> save_keeping_refusal(RecordEditorPage::OnSave save, json::object values, Refusal refusal) {
    // A refusal ends here, so to run_operation the save has ended normally. That is why submit()
    // looks at the refusal before the result.
    try {
        co_await save(std::move(values));
    } catch (const ValidationError& e) {
        *refusal = e.message();
    }
}
} // namespace

int RecordEditorPage::fieldWidth(FieldKind kind, int windowWidth) {
    // 736 is two ordinary fields and the gap between them, 360 + 16 + 360. Below wideFrom a field
    // gets the window less 40 of padding, and the floor of 1 covers a window narrower than that.
    if (windowWidth >= wideFrom) return kind == FieldKind::multiline ? 736 : 360;
    return std::max(1, windowWidth - 2 * pagePadding);
}

// initialValues is copied into initialValues_ and then moved into values_; the order in which the
// class declares the two has to keep the copy first.
RecordEditorPage::RecordEditorPage(const QString& title, const std::string& saveLabel,
                                   AppController& controller, std::vector<FieldDefinition> fields,
                                   json::object initialValues, OnSave onSave, QWidget* parent)
    : StackPage(title, parent)
    , controller_(controller)
    , fields_(std::move(fields))
    , initialValues_(initialValues)
    , values_(std::move(initialValues))
    , onSave_(std::move(onSave))
    , saveButton_(new AppButton(AppButton::Kind::main, {}, QString::fromStdString(translate(saveLabel))))
    , scroll_(make_vertical_scroll_area())
    , content_(new ScrollColumn)
    , column_(new QVBoxLayout(content_)) {
    topBar()->addAction(saveButton_);
    topBar()->addEndSpacing(12);
    saveButton_->setObjectName("save");
    connect(saveButton_, &QAbstractButton::clicked, this, [this] { submit(); });

    column_->setSpacing(0);
    bannerSlot_ = new QWidget(content_);
    auto* bannerLayout = new QVBoxLayout(bannerSlot_);
    bannerLayout->setContentsMargins(0, 0, 0, bannerGap);
    bannerSlot_->hide();
    column_->addWidget(bannerSlot_);
    auto* form = new QWidget(content_);
    flow_ = new FlowLayout(form, fieldGap, fieldGap);
    flow_->setItemsAtTop(true);
    for (const FieldDefinition& field : fields_) {
        FieldEditor* editor = make_field_editor(controller_, field, values_, form);
        editors_.push_back(editor);
        flow_->addWidget(editor);
    }
    column_->addWidget(form);
    column_->addStretch(1);
    scroll_->setWidget(content_);
    setBody(scroll_);
    // A change in the form's height can show or hide the scroll bar, which changes the trailing
    // padding.
    connect(scroll_->verticalScrollBar(), &QScrollBar::rangeChanged, this, [this] { applyWidths(); });

    // Tab goes through the fields in their order, then to the save button.
    QWidget* previous = nullptr;
    for (FieldEditor* editor : editors_) {
        if (previous) setTabOrder(previous, editor->focusTarget());
        previous = editor->focusTarget();
    }
    if (previous) setTabOrder(previous, saveButton_);
    setTabOrder(saveButton_, topBar()->backButton());

    auto* save = new QShortcut(QKeySequence::Save, this);
    save->setContext(Qt::WidgetWithChildrenShortcut);
    connect(save, &QShortcut::activated, this, [this] { submit(); });
    applyWidths();
}

// C++ destroys the members first and the QWidget base deletes the child widgets after that, which
// would leave the editors with a reference to a dead map.
RecordEditorPage::~RecordEditorPage() {
    // The editors write into values_: let them go before it does.
    delete scroll_;
}

FieldEditor* RecordEditorPage::editor(const std::string& key) const {
    for (FieldEditor* e : editors_)
        if (e->field().key == key) return e;
    return nullptr;
}

void RecordEditorPage::applyWidths() {
    const int window = width();
    for (FieldEditor* editor : editors_)
        editor->setFixedWidth(fieldWidth(editor->field().kind, window));
    // The scroll bar takes its room from the padding at the trailing edge, so the fields keep
    // their width whether or not the form scrolls.
    QScrollBar* bar = scroll_->verticalScrollBar();
    int trailing = pagePadding;
    if (bar->maximum() > bar->minimum()) trailing = std::max(0, pagePadding - AppStyle::scrollBarExtent);
    if (layoutDirection() == Qt::RightToLeft)
        column_->setContentsMargins(trailing, pagePadding, pagePadding, pagePadding);
    else
        column_->setContentsMargins(pagePadding, pagePadding, trailing, pagePadding);
}

void RecordEditorPage::resizeEvent(QResizeEvent* event) {
    StackPage::resizeEvent(event);
    applyWidths();
}

json::object RecordEditorPage::collectedValues() const {
    // The result holds the keys of the fields and no others: an initial value without a field is
    // left out, and of two fields with one key the later wins.
    json::object out;
    for (FieldEditor* editor : editors_)
        out[editor->field().key] = editor->collected();
    return out;
}

bool RecordEditorPage::isChanged() const {
    for (FieldEditor* editor : editors_)
        if (editor->isChanged()) return true;
    return false;
}

QCoro::Task<void> RecordEditorPage::submit() {
    if (saving_ || isFinished()) co_return;
    FieldEditor* firstProblem = nullptr;
    // validate() stands first in the condition so that it runs for every editor: all messages
    // appear, and the focus goes to the first problem.
    for (FieldEditor* editor : editors_)
        if (!editor->validate() && !firstProblem) firstProblem = editor;
    if (firstProblem) {
        firstProblem->focusTarget()->setFocus(Qt::OtherFocusReason);
        scroll_->ensureWidgetVisible(firstProblem);
        co_return;
    }
    QPointer<RecordEditorPage> self(this);
    saving_ = true;
    auto refusal = std::make_shared<std::optional<std::string>>();
    // The values are gathered before the save starts, so edits made meanwhile do not reach it. The
    // arguments are copied into the coroutine's own frame and do not depend on the lambda's
    // captures.
    std::function<QCoro::Task<void>()> saving = [save = onSave_, values = collectedValues(), refusal] {
        return save_keeping_refusal(save, values, refusal);
    };
    bool saved = co_await run_operation(this, saveButton_, std::move(saving));
    // The page may have been deleted during the save, and no member may be touched then.
    if (!self) co_return;
    saving_ = false;
    if (*refusal) {
        showRefusal(QString::fromStdString(translate(**refusal)));
        co_return;
    }
    if (saved) finish(true);
}

void RecordEditorPage::showRefusal(const QString& message) {
    if (banner_) {
        // deleteLater() waits for the event loop, so the old banner is hidden first to keep the
        // two from showing together.
        banner_->hide();
        banner_->deleteLater();
    }
    banner_ = new NoticeBanner(message, true, bannerSlot_);
    bannerSlot_->layout()->addWidget(banner_);
    bannerSlot_->show();
    scroll_->verticalScrollBar()->setValue(0);
}

void RecordEditorPage::requestLeave() {
    if (saving_ || asking_) return;
    if (!isChanged()) {
        finish(false);
        return;
    }
    askToLeave();
}

QCoro::Task<void> RecordEditorPage::askToLeave() {
    QPointer<RecordEditorPage> self(this);
    // Taken before the dialog opens and moves the focus; the pointer turns null if that widget is
    // deleted meanwhile.
    QPointer<QWidget> focus = QApplication::focusWidget();
    asking_ = true;
    auto asking = confirm_dialog(this, QString::fromStdString(translate("Discard changes?")),
                                 QString::fromStdString(translate("What you entered here will be lost.")),
                                 QString::fromStdString(translate("Keep editing")),
                                 QString::fromStdString(translate("Discard")));
    const bool discard = co_await std::move(asking);
    if (!self) co_return;
    asking_ = false;
    if (discard) {
        finish(false);
        co_return;
    }
    // Back to where the user was, for the window as well as for the field.
    window()->activateWindow();
    // When the focus was outside the page, or its widget is gone, the first field takes it
    // instead.
    if (focus && isAncestorOf(focus))
        focus->setFocus(Qt::OtherFocusReason);
    else
        takeFocus();
}

void RecordEditorPage::takeFocus() {
    if (!editors_.empty())
        editors_.front()->focusTarget()->setFocus(Qt::OtherFocusReason);
    else
        saveButton_->setFocus(Qt::OtherFocusReason);
}

} // namespace tessaly
