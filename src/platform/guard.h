#pragma once
// Errors must not cross Qt's event loop. Every slot and timer entry runs through
// guarded(): an escaping error is shown in the default error box and the loop goes on.
#include <exception>
#include <stdexcept>
#include <type_traits>
#include <utility>

#include <QString>

#include "ui.h"

namespace luva {

// An error whose text is meant for the technician.
class UserError : public std::runtime_error {
public:
    explicit UserError(const QString& text) : std::runtime_error(text.toStdString()) {}
    QString text() const { return QString::fromStdString(what()); }
};

void reportEscapedError(const std::exception& e);
void reportUnknownError();

template <class F> void guarded(F&& f)
{
    try {
        std::forward<F>(f)();
    } catch (const std::exception& e) {
        reportEscapedError(e);
    } catch (...) {
        reportUnknownError();
    }
}

// Wraps a callable so that connecting it to a signal guards every call. Signal
// arguments the callable does not take are dropped.
template <class F> auto guard(F f)
{
    return [f = std::move(f)](auto&&... args) mutable {
        guarded([&] {
            if constexpr (std::is_invocable_v<F&, decltype(args)...>)
                f(std::forward<decltype(args)>(args)...);
            else
                f();
        });
    };
}

} // namespace luva
