#pragma once

#include <QPointer>
#include <QString>
#include <QWidget>
#include <vector>

namespace tessaly {

// A control that Tab may stop at now: shown, enabled and taking focus by Tab.
bool is_tab_stop(const QWidget* widget);
// The tab stops inside a widget, in the order of the window's focus chain.
std::vector<QWidget*> tab_stops_in(const QWidget* within);
// Puts the controls that take the focus by Tab inside each of the parts, in that order, one after
// the other in the window's focus chain, so that Qt's own Tab order (from a window where nothing
// has the focus yet) is the reading order too. Parts built later join the chain at its end.
void order_focus_chain(const std::vector<QWidget*>& parts);
// Moves the focus to the next (or previous) of the stops after the focused one, round from the
// last to the first; from a control outside them, to the nearest one along the focus chain, or
// the first (or last). Scrolls the new one into view. False when there is no stop.
bool move_focus_among(const std::vector<QWidget*>& stops, bool next);

// Views that are built anew (a page after a change of data or language) name their controls, so
// that the focus can find its way back to the control of the same name in the new build.
// The name of the focused control when it lies inside `within`; empty otherwise.
QString focused_name(const QWidget* within);
// Gives the focus to the visible, enabled control of that name inside `within`; false if none.
bool focus_named(QWidget* within, const QString& name);

// Where the keyboard was, so that it can come back there after its control has been built anew,
// hidden, disabled or deleted meanwhile. Back to the control itself when it can still take the
// focus; else to the control of the same name (built anew); else to the one that stood beside it
// in Tab order (the next, then the previous), which now stands in its place; else to the first
// control of the view that held it, or of the nearest view around it that is still there.
class FocusPlace {
public:
    FocusPlace() = default;
    // The control and the view (a page, a screen) whose controls may stand in for it.
    FocusPlace(QWidget* control, QWidget* view);

    // Gives the focus back to the best control still there; false when none can take it.
    bool restore() const;

private:
    struct Stop {
        QPointer<QWidget> widget;
        QString name;
    };
    bool restoreIn(QWidget* view) const;

    Stop control_;
    std::vector<Stop> beside_;             // the next stop, then the previous one
    std::vector<QPointer<QWidget>> views_; // the view, then the widgets around it up to the window
};

// Starts watching why controls take the focus (once for the application; later calls do nothing).
void watch_focus_reasons();
// True when the focused control holds the focus only because its window became active again and
// Qt gave it to the window's first control, for want of one to return to: not where the user is.
// Known once watch_focus_reasons() has been called.
bool focus_is_activation_default();

} // namespace tessaly
