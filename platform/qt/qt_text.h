#pragma once
// Text between the program's 8-bit strings and Qt: shown as UTF-8, and as Latin-1 where the
// bytes are not valid UTF-8 (old files and records), so that nothing turns into "?".

#include <QString>

#include <string>
#include <string_view>

namespace trov {

QString ToQString(std::string_view text);
std::string FromQString(const QString& text);

}  // namespace trov
