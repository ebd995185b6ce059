/*
 * Converts a whole string at a time: a single invalid UTF-8 sequence sends all of it to Latin-1,
 * and the way back always gives UTF-8.
 */
#include "platform/qt/qt_text.h"

#include <QStringDecoder>

namespace trov {

QString ToQString(std::string_view text) {
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString decoded = utf8.decode(QByteArrayView(text.data(), static_cast<qsizetype>(text.size())));
    if (!utf8.hasError()) return decoded;
    return QString::fromLatin1(text.data(), static_cast<qsizetype>(text.size()));
}

std::string FromQString(const QString& text) { return text.toStdString(); }

}  // namespace trov
