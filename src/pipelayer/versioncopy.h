#pragma once
// The pipelayer build leaves a copy of its own executable beside itself, named after
// its edition and file version ("LUVA_ZUDU_NORDA Build_00021"), so that the version in
// use can be told from the folder. Only the program running under the shipped name
// makes the copy; the copy itself makes none.
#include <QString>

namespace luva {

// ".exe" on Windows, nothing elsewhere.
QString executableSuffix();

// The file name of the copy for a program file named exeFileName with this file
// version: "LUVA_ZUDU_NORDA Build_" and the version without its dots, then the
// suffix. Empty when the program file is not exactly "LUVA_ZUDU" plus the suffix (case
// counts) or the version is empty: then no copy is made.
QString versionCopyName(const QString& exeFileName, const QString& version,
                        const QString& suffix = executableSuffix());

// Copies the program at exePath to versionCopyName() in its folder, replacing a file
// of that name. The bytes go into a new temporary file of that folder which is then
// renamed over the name, so a link planted under the name is replaced, never written
// through. Every failure is silent; true when the copy was made.
bool copyUnderVersionName(const QString& exePath, const QString& version,
                          const QString& suffix = executableSuffix());

} // namespace luva
