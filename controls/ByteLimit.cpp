/*
 * Counts text in CP932 bytes and cuts text down to the characters CP932 can write, or to the start
 * that fits a byte budget. Both cuts walk the text one character at a time, so a surrogate pair is
 * judged and kept as a whole and never split.
 */
#include "controls/ByteLimit.h"

#include "controls/QtText.h"

namespace byte_limit {

namespace {

// Calls `each` with every character of `text`, a surrogate pair as one, until it gives false.
template <typename Each>
void ForEachCharacter(const QString& text, Each each) {
  for (qsizetype i = 0; i < text.size();) {
    // A high surrogate at the very end has no partner and is taken alone.
    const qsizetype length = text[i].isHighSurrogate() && i + 1 < text.size() ? 2 : 1;
    if (!each(text.mid(i, length))) return;
    i += length;
  }
}

}  // namespace

std::optional<std::size_t> BytesOf(const QString& text) {
  const auto bytes = FromQt(text);
  if (!bytes) return std::nullopt;
  // Each '\n' adds one byte on top of its converted bytes, so a line break counts as two.
  return bytes->size() + static_cast<std::size_t>(text.count(QChar('\n')));
}

QString WritablePart(const QString& text) {
  QString writable;
  ForEachCharacter(text, [&](const QString& character) {
    // A character is kept only if it converts on its own; the walk never stops early.
    if (BytesOf(character)) writable += character;
    return true;
  });
  return writable;
}

QString FittingPart(const QString& inserted, std::size_t room) {
  QString fitting;
  std::size_t used = 0;
  ForEachCharacter(inserted, [&](const QString& character) {
    const auto bytes = BytesOf(character);
    // The walk stops at the first character that cannot be written or would pass `room`, and
    // nothing after it is taken: with room 3 and characters of 2 bytes, 2 + 2 > 3 keeps one.
    if (!bytes || used + *bytes > room) return false;
    used += *bytes;
    fitting += character;
    return true;
  });
  return fitting;
}

}  // namespace byte_limit
