#pragma once

#include "records/listeners.h"
#include "ui/theme/app_theme.h"

#include <QString>
#include <QVariantAnimation>
#include <QWidget>
#include <memory>

class QStackedLayout;

namespace tessaly {

class AppController;
class HomeShell;
class SystemTheme;
class TextView;

// The top of the interface: follows the controller and the current language, applies the light
// or dark theme of the system (fading between them over 200 ms), and shows the main frame once
// the data is loaded, a progress indicator before that, or the sentence of a failed start-up.
class RootApp : public QWidget, public ThemeHost {
public:
    // theme: the system setting to follow; the program's own when none is given.
    explicit RootApp(AppController& controller, std::shared_ptr<SystemTheme> theme = nullptr,
                     QWidget* parent = nullptr);
    ~RootApp() override;

    static constexpr int themeTransitionMs = 200;

    const AppTheme& currentTheme() const override { return current_; }
    // "Tessaly – Velmora": the definition's title and the maker's name, in every language.
    QString applicationTitle() const;
    // The caption of the program's window, as the host gives it: the definition's title
    // ("Tessaly"). The root view carries it too, so that its dialogs are titled alike where the
    // root view is the engine's own window (on Windows, inside the host's).
    QString windowCaption() const;

    HomeShell* shell() const { return shell_; }
    bool showsProgress() const;
    // The start-up failure's sentence as shown, or nullptr.
    const TextView* failureText() const { return failureText_; }

protected:
    void paintEvent(QPaintEvent* event) override;
    bool focusNextPrevChild(bool next) override;

private:
    void rebuild();
    // Tells the user, in a dialog, what the controller needs them to know once (a data file
    // that could not be read and was kept aside before it was replaced).
    void showNotices();
    void languageChanged();
    void followSystem(bool dark);
    void applyTheme();

    AppController& controller_;
    std::shared_ptr<SystemTheme> systemTheme_;
    QStackedLayout* stack_;
    QWidget* progressPage_;
    QWidget* failurePage_ = nullptr;
    TextView* failureText_ = nullptr;
    HomeShell* shell_ = nullptr;
    AppTheme from_;
    AppTheme to_;
    AppTheme current_;
    QVariantAnimation transition_;
    Listeners::Id controllerListener_ = 0;
    Listeners::Id languageListener_ = 0;
    Listeners::Id noticeListener_ = 0;
    bool showingNotices_ = false;
};

} // namespace tessaly
