#pragma once
// Errors must not cross Qt's event loop. Every slot and timer entry runs through
// guarded(): an escaping error goes to the error reporter and the loop goes on. No
// widgets: the widget platform (ui.cpp) installs the default error box as reporter.
#include <exception>
#include <stdexcept>
#include <type_traits>
#include <utility>

#include <QString>

namespace luva {

// An error whose text is meant for the technician.
class UserError : public std::runtime_error {
public:
    explicit UserError(const QString& text) : std::runtime_error(text.toStdString()) {}
    QString text() const { return QString::fromStdString(what()); }
};

// Where escaped errors go. Without one installed the text goes to the Qt log.
using ErrorReporter = void (*)(const QString& text);
void setErrorReporter(ErrorReporter reporter);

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
