#pragma once
// Whole files in and out, for tests that look at the bytes a program wrote.
#include <gtest/gtest.h>

#include <QByteArray>
#include <QFile>
#include <QString>

namespace luva::test {

inline QByteArray readAll(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<unreadable>");
}

inline void writeBytes(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    ASSERT_EQ(f.write(bytes), bytes.size());
}

} // namespace luva::test
