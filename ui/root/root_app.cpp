/*
 * Holds the program's main frame: a stack that shows a progress ring, a start-up failure or the
 * main shell, as the controller's state demands. Controller changes lead to rebuild(), notices to
 * a dialog, and a new language to a new locale and retranslated shell. When the system turns dark
 * or light, an animation moves current_ from from_ to to_, and applyTheme() passes each step on to
 * the whole application.
 */
#include "ui/root/root_app.h"

#include "platform/ui/system_theme.h"
#include "records/app_controller.h"
#include "records/translation.h"
#include "ui/dialogs/app_dialog.h"
#include "ui/dialogs/dialog_focus_return.h"
#include "ui/root/app_locale.h"
#include "ui/shell/home_shell.h"
#include "ui/shell/page_stack.h"
#include "ui/shell/page_stack_page.h"
#include "ui/theme/app_fonts.h"
#include "ui/theme/app_style.h"
#include "ui/widgets/card.h"
#include "ui/widgets/focus.h"
#include "ui/widgets/icon_view.h"
#include "ui/widgets/text_view.h"

#include <QApplication>
#include <QPainter>
#include <QStackedLayout>
#include <QStyle>
#include <QVBoxLayout>

namespace tessaly {

// A null theme stands for the one from system_theme(). The controller is held by reference and
// must outlive this widget.
RootApp::RootApp(AppController& controller, std::shared_ptr<SystemTheme> theme, QWidget* parent)
    : QWidget(parent)
    , controller_(controller)
    , systemTheme_(theme ? std::move(theme) : system_theme())
    , stack_(new QStackedLayout(this)) {
    // The fonts are loaded before applyTheme(), which makes one of them the application's font.
    load_app_fonts();
    use_app_style();
    watch_focus_reasons();
    install_dialog_focus_return();
    current_ = systemTheme_->isDark() ? dark_theme() : light_theme();
    from_ = to_ = current_;
    applyTheme();

    // Built before the first rebuild(), which falls back on this page while nothing is loaded and
    // no error is known.
    progressPage_ = new QWidget(this);
    auto* progressLayout = new QVBoxLayout(progressPage_);
    progressLayout->addWidget(new ProgressRing(progressPage_), 0, Qt::AlignCenter);
    stack_->addWidget(progressPage_);

    transition_.setDuration(themeTransitionMs);
    transition_.setStartValue(0.0);
    transition_.setEndValue(1.0);
    connect(&transition_, &QVariantAnimation::valueChanged, this, [this](const QVariant& t) {
        current_ = lerp_theme(from_, to_, t.toDouble());
        applyTheme();
    });
    connect(systemTheme_.get(), &SystemTheme::darkChanged, this, &RootApp::followSystem);

    controllerListener_ = controller_.addListener([this] { rebuild(); });
    noticeListener_ = controller_.addNoticeListener([this] { showNotices(); });
    languageListener_ = Translations::instance().currentLanguage.addListener([this] { languageChanged(); });
    apply_app_locale(Translations::instance().currentLanguage.value());
    setWindowTitle(windowCaption());
    // Picks the page for the controller's present state instead of waiting for its next change.
    rebuild();
}

RootApp::~RootApp() {
    // The listeners capture this, so they are removed before any part of the window is taken down.
    controller_.removeListener(controllerListener_);
    controller_.removeNoticeListener(noticeListener_);
    Translations::instance().currentLanguage.removeListener(languageListener_);
    // The pages listen to the controller too: let them go while it is surely there.
    delete shell_;
    shell_ = nullptr;
}

QString RootApp::windowCaption() const {
    return QString::fromStdString(controller_.definition().title);
}

QString RootApp::applicationTitle() const {
    return QString::fromStdString(controller_.definition().title) + QString::fromUtf8(" \u2013 Velmora");
}

void RootApp::showNotices() {
    // One dialog at a time: notices that come while it is open follow in the next one.
    if (showingNotices_ || controller_.pendingNotices().empty()) return;
    // Stays set while the coroutine waits, so a notice arriving meanwhile returns early above and
    // is picked up by the loop.
    showingNotices_ = true;
    QPointer<RootApp> alive(this);
    // The pointer is passed as a parameter because a coroutine keeps its parameters in its own
    // frame; captures would be gone with the temporary lambda while the dialog is still open.
    [](QPointer<RootApp> root) -> QCoro::Task<void> {
        // Tested again after each dialog, since the window may have been destroyed during the
        // wait. Three notices pending together make one dialog with three paragraphs.
        while (root && !root->controller_.pendingNotices().empty()) {
            QStringList sentences;
            for (const std::string& notice : root->controller_.takeNotices())
                sentences << QString::fromStdString(notice);
            auto* dialog = new AppDialog(root);
            dialog->setObjectName("notice-dialog");
            dialog->setText(sentences.join("\n\n"));
            dialog->addButton(AppButton::Kind::main, QString::fromStdString(translate("OK")), 1)->setFocus();
            auto asking = AppDialog::ask(dialog);
            co_await std::move(asking);
        }
        if (root) root->showingNotices_ = false;
    }(alive);
}

bool RootApp::showsProgress() const {
    return stack_->currentWidget() == progressPage_;
}

// Being loaded takes precedence over a start-up error. The shell and the failure page are created
// when first needed and then reused.
void RootApp::rebuild() {
    if (controller_.loaded()) {
        if (!shell_) {
            shell_ = new HomeShell(controller_, this);
            stack_->addWidget(shell_);
        }
        stack_->setCurrentWidget(shell_);
        return;
    }
    if (const std::optional<std::string>& failure = controller_.startUpError()) {
        if (!failurePage_) {
            failurePage_ = new QWidget(this);
            auto* layout = new QVBoxLayout(failurePage_);
            layout->setContentsMargins(32, 32, 32, 32);
            layout->addStretch(1);
            auto* icon = new IconView("error", 48, ColourRole::error, failurePage_);
            layout->addWidget(icon, 0, Qt::AlignHCenter);
            layout->addSpacing(12);
            failureText_ = new TextView({}, TextStyle::body, failurePage_);
            failureText_->setAlignment(Qt::AlignHCenter);
            failureText_->setMaximumWidth(560);
            layout->addWidget(failureText_, 0, Qt::AlignHCenter);
            layout->addStretch(2);
            stack_->addWidget(failurePage_);
        }
        // Set at each call, as the reused page may have to show a different error.
        failureText_->setText(QString::fromStdString(*failure));
        stack_->setCurrentWidget(failurePage_);
        return;
    }
    stack_->setCurrentWidget(progressPage_);
}

void RootApp::languageChanged() {
    // The locale comes before the retranslation, so that texts made anew already use the new
    // number and date forms.
    apply_app_locale(Translations::instance().currentLanguage.value());
    setWindowTitle(windowCaption());
    if (shell_) shell_->retranslate();
}

void RootApp::followSystem(bool dark) {
    // Starts from the colours now on screen, so a change that comes halfway through a fade doesn't
    // make them jump.
    from_ = current_;
    to_ = dark ? dark_theme() : light_theme();
    // start() does nothing while an animation is running, so it has to be stopped first.
    transition_.stop();
    transition_.start();
}

void RootApp::applyTheme() {
    QPalette palette = palette_of(current_);
    QApplication::setPalette(palette);
    setPalette(palette);
    QFont font = text_font(current_, TextStyle::body);
    // This runs at every step of a fade. Setting an unchanged font each time would risk sending
    // needless font changes to the widgets, and a report grid measures all its cells again on one.
    if (QApplication::font() != font) QApplication::setFont(font);
    update();
}

// The topmost open page is asked first, then the shell, then Qt's usual order; true means the
// focus has been dealt with.
bool RootApp::focusNextPrevChild(bool next) {
    // A page open on top keeps the focus to itself; the frame beneath is not reached.
    if (PageStack* pages = PageStack::find(this); pages && pages->isVisible() && pages->top()) {
        pages->top()->takeFocus();
        return true;
    }
    // Tab with nothing focused yet starts in the main frame's own order.
    if (shell_ && stack_->currentWidget() == shell_ && shell_->moveFocus(next)) return true;
    return QWidget::focusNextPrevChild(next);
}

void RootApp::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.fillRect(rect(), current_.pageBackground);
}

} // namespace tessaly
