#include "guard.h"

namespace luva {

void reportEscapedError(const std::exception& e) { ui().showError(QString::fromUtf8(e.what())); }

void reportUnknownError() { ui().showError(QStringLiteral("Неизвестная ошибка.")); }

} // namespace luva
