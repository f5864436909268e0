#pragma once
// The windows of one program besides the main window, each under its kind. The set
// owns them; the windows that need one another are given what they use when the set
// is built (src/builds/app.cpp), so no window looks another up.
#include <QDialog>

#include <memory>
#include <utility>
#include <vector>

#include "profile/profile.h"

namespace luva {

class WindowSet {
public:
    // Takes the window; a kind is held by one window.
    template <class W> W* add(WindowKind kind, std::unique_ptr<W> window)
    {
        W* raw = window.get();
        windows_.push_back({kind, std::unique_ptr<QDialog>(std::move(window))});
        return raw;
    }
    QDialog* find(WindowKind kind) const
    {
        for (const auto& [k, window] : windows_)
            if (k == kind)
                return window.get();
        return nullptr;
    }
    template <class W> W* find(WindowKind kind) const { return qobject_cast<W*>(find(kind)); }

    // Each window with its kind, in the order they were added.
    template <class F> void forEach(F&& f) const
    {
        for (const auto& [kind, window] : windows_)
            f(kind, window.get());
    }
    std::size_t size() const { return windows_.size(); }
    bool empty() const { return windows_.empty(); }
    // Destroys the windows, first added first.
    void clear()
    {
        for (auto& entry : windows_)
            entry.second.reset();
        windows_.clear();
    }

private:
    std::vector<std::pair<WindowKind, std::unique_ptr<QDialog>>> windows_;
};

} // namespace luva
