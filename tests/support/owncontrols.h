#pragma once
// A window's controls as tests reach them: by their pinned object names, the way the
// test tool finds them. A control of a window it parents is never taken for one of its
// own.
#include <QList>
#include <QString>
#include <QWidget>

#include <stdexcept>
#include <string>

namespace luva::test {

// The objects of `window` itself (not of a window it parents) of type T with this name.
template <class T> QList<T*> ownChildren(const QWidget& window, const char* name)
{
    QList<T*> own;
    for (T* c : window.findChildren<T*>(QString::fromLatin1(name))) {
        const auto* w = qobject_cast<const QWidget*>(c);
        if (w ? w->window() == &window : c->parent() == &window)
            own << c;
    }
    return own;
}

// The one such object; nullptr when there is none or more than one.
template <class T> T* ownChild(const QWidget& window, const char* name)
{
    const QList<T*> own = ownChildren<T>(window, name);
    return own.size() == 1 ? own.front() : nullptr;
}

// The one such object; throws, naming the window and the control, when there is none
// or more than one, so a renamed or doubled control fails the test that reaches it.
template <class T> T* requiredChild(const QWidget& window, const char* name)
{
    const QList<T*> own = ownChildren<T>(window, name);
    if (own.size() != 1)
        throw std::logic_error(window.objectName().toStdString() + ": " + std::to_string(own.size()) + " controls of type "
                               + T::staticMetaObject.className() + " named " + name + ", expected one");
    return own.front();
}

} // namespace luva::test
