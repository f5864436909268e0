/*
 * Holds the single process-wide reporter and routes each escaped error's text to it, or to
 * qCritical while none is set.
 */
#include "platform/errorguard.h"

#include <QDebug>

namespace luva {

namespace {
ErrorReporter installed = nullptr;

void report(const QString& text)
{
    if (installed)
        installed(text);
    else
        qCritical().noquote() << text;
}
} // namespace

void setErrorReporter(ErrorReporter reporter) { installed = reporter; }

void reportEscapedError(const std::exception& e) { report(QString::fromUtf8(e.what())); }

void reportUnknownError() { report(QStringLiteral("Неизвестная ошибка.")); }

} // namespace luva
