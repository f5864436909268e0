#pragma once
// Gives a control or timer its object name as it is created: the earlier program's
// name, which tests and the accessibility tree find it by.
#include <QObject>
#include <QString>

namespace luva {

template <class T> T* named(T* object, const QString& objectName)
{
    object->setObjectName(objectName);
    return object;
}

template <class T> T* named(T* object, const char* objectName)
{
    return named(object, QString::fromLatin1(objectName));
}

} // namespace luva
