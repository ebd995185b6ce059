#pragma once
// printf-style formatting with "." as the decimal separator whatever locale the process runs
// in (a Qt program switches the C library to the user's locale), for files that other programs
// of the suite read back.

#include <cstdarg>
#include <cstdio>
#include <string>

namespace trov {

std::string ClassicFormat(const char* format, ...) __attribute__((format(printf, 1, 2)));
// Writes to the file; gives what fprintf gives.
int ClassicPrintf(std::FILE* file, const char* format, ...) __attribute__((format(printf, 2, 3)));
int ClassicVPrintf(std::FILE* file, const char* format, va_list args) __attribute__((format(printf, 2, 0)));

}  // namespace trov
