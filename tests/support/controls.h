#pragma once
// A window's controls as tests reach them: by their pinned object names, the way the
// test tool finds them. A control of a window it parents is never taken for one of its
// own. findControl() stops the test when the name is missing or not unique, saying
// which name and window it was.
#include <QList>
#include <QObject>
#include <QString>
#include <QWidget>

#include <stdexcept>
#include <string>

namespace luva::test {

// The objects of `window` itself (not of a window it parents) of type T with this name.
template <class T> QList<T*> ownChildren(const QWidget& window, const QString& name)
{
    QList<T*> own;
    for (T* c : window.findChildren<T*>(name)) {
        const auto* w = qobject_cast<const QWidget*>(c);
        if (w ? w->window() == &window : c->parent() == &window)
            own << c;
    }
    return own;
}
template <class T> QList<T*> ownChildren(const QWidget& window, const char* name)
{
    return ownChildren<T>(window, QString::fromLatin1(name));
}

// The one such object; nullptr when there is none or more than one.
template <class T> T* ownChild(const QWidget& window, const char* name)
{
    const QList<T*> own = ownChildren<T>(window, name);
    return own.size() == 1 ? own.front() : nullptr;
}

// The one such object. None or more than one throws, which fails the test with the
// name, the window and the count.
template <class T = QWidget> T* findControl(const QWidget& window, const QString& name)
{
    const QList<T*> own = ownChildren<T>(window, name);
    if (own.size() != 1)
        throw std::logic_error(std::to_string(own.size()) + " controls named \"" + name.toStdString()
                               + "\" of type " + T::staticMetaObject.className() + " in window \""
                               + window.objectName().toStdString() + "\", one expected");
    return own.front();
}
template <class T = QWidget> T* findControl(const QWidget& window, const char* name)
{
    return findControl<T>(window, QString::fromLatin1(name));
}

} // namespace luva::test
