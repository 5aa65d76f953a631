/*
 * Converts text between the program's CP932 strings and Qt's QString by way of UTF-8, with paths
 * going through the platform's system-name conversion instead.
 */
#include "controls/QtText.h"

#include "platform/CodePage.h"
#include "platform/LookAlike.h"

QString ToQt(std::string_view cp932) {
  const auto utf8 = cp932::ToSystemName(cp932);
  if (utf8) return QString::fromUtf8(utf8->data(), static_cast<qsizetype>(utf8->size()));
  // Bytes that are not CP932 (a stray lead byte from a damaged file) are shown one by one.
  QString shown;
  // Each byte becomes the character with the same code, so a byte 0x81 shows as U+0081.
  for (const char byte : cp932)
    shown += QChar(static_cast<unsigned char>(byte));
  return shown;
}

std::optional<std::string> FromQt(const QString& text) {
  QString mapped = text;
  for (QChar& character : mapped) {
    // Each character for which CodePageLookAlike gives a nonzero code is replaced by that code
    // before the UTF-8 conversion.
    if (const char32_t own = cp932::CodePageLookAlike(character.unicode())) {
      character = QChar(static_cast<char16_t>(own));
    }
  }
  const QByteArray utf8 = mapped.toUtf8();
  // The optional result comes straight from cp932::FromUtf8.
  return cp932::FromUtf8(std::string_view(utf8.constData(), static_cast<std::size_t>(utf8.size())));
}

std::string PathFromQt(const QString& path) {
  const QByteArray utf8 = path.toUtf8();
  return cp932::FromSystemName(
      std::string_view(utf8.constData(), static_cast<std::size_t>(utf8.size())));
}
