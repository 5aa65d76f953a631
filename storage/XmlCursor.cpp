/*
 * Reads XML in place with one pointer that moves from p_ toward end_, giving tags one at a time
 * without building a tree. Start must run first. It requires the first non-blank byte to be '<'
 * and reads a leading declaration, whose encoding sets the utf8_ flag that Decoded uses later.
 * NextTag passes over processing instructions and comments and refuses text between tags. Open,
 * Close and ExpectOpening keep a stack of the open element names, so each end tag must match the
 * innermost one. Every refusal goes through FailRead with its code.
 */
#include "storage/XmlCursor.h"

#include "platform/CodePage.h"
#include "storage/XmlText.h"

namespace {

// Open refuses to nest elements deeper than this.
constexpr std::size_t kMaxOpenElements = 63;

// Bytes from 1 to 32 count as blank, so control characters are skipped but a zero byte is not.
constexpr bool IsBlank(unsigned char b) {
  return b >= 1 && b <= 32;
}

}  // namespace

void XmlCursor::Start() {
  SkipBlanks();
  if (p_ == end_ || *p_ != '<') FailRead(kXmlNoMarkup);
  if (p_ + 1 < end_ && p_[1] == '?') ReadDeclaration();
}

void XmlCursor::SkipBlanks() {
  while (p_ < end_ && IsBlank(static_cast<unsigned char>(*p_)))
    ++p_;
}

// Moves past the first occurrence of the terminator; if none is left, the document ends inside
// markup.
void XmlCursor::SkipPast(std::string_view terminator) {
  const std::string_view rest(p_, static_cast<std::size_t>(end_ - p_));
  const auto at = rest.find(terminator);
  if (at == std::string_view::npos) FailRead(kXmlOpenAtEnd);
  p_ += at + terminator.size();
}

void XmlCursor::ReadDeclaration() {
  const std::string_view rest(p_, static_cast<std::size_t>(end_ - p_));
  const auto close = rest.find("?>");
  if (close == std::string_view::npos) FailRead(kXmlOpenAtEnd);
  const std::string_view declaration = rest.substr(2, close - 2);
  // One pass: the name before each '=' is the run of non-blank bytes it ends, tracked as the
  // scan goes rather than looked for backwards, so that a run of '=' costs no more than its
  // length. A value's closing quote is looked for only after the name "encoding", and never
  // past the next one's opening: those searches do not overlap.
  std::size_t nameStart = 0;
  for (std::size_t at = 0; at < declaration.size(); ++at) {
    const auto b = static_cast<unsigned char>(declaration[at]);
    if (IsBlank(b)) {
      nameStart = at + 1;
      continue;
    }
    // The name must run exactly eight bytes from the last blank to the '='. In '
    // encoding="UTF-8"', the '=' lies eight bytes past the byte after the space.
    if (b != '=' || at - nameStart != 8) continue;
    if (!cp932::SameText(declaration.substr(nameStart, 8), "encoding")) continue;
    // Only a double-quoted value is read; a single-quoted one leaves utf8_ false.
    if (at + 1 >= declaration.size() || declaration[at + 1] != '"') continue;
    const auto valueEnd = declaration.find('"', at + 2);
    if (valueEnd == std::string_view::npos) continue;
    if (cp932::SameText(declaration.substr(at + 2, valueEnd - at - 2), "UTF-8")) utf8_ = true;
  }
  p_ += close + 2;
}

Tag XmlCursor::NextTag() {
  for (;;) {
    SkipBlanks();
    if (p_ == end_) FailRead(kXmlOpenAtEnd);
    if (*p_ != '<') FailRead(kXmlTextOutsideTags);
    if (p_ + 1 == end_) FailRead(kXmlOpenAtEnd);
    if (p_[1] == '?') {
      SkipPast("?>");
    } else if (p_[1] == '!') {
      // Any "<!" is taken to end at the next "-->".
      SkipPast("-->");
    } else {
      return ReadTag();
    }
  }
}

Tag XmlCursor::ReadTag() {
  Tag tag;
  ++p_;
  // NextTag has checked that a byte follows the '<', so this read stays inside the document.
  if (*p_ == '/') {
    tag.end = true;
    ++p_;
  }
  const char* name = p_;
  while (p_ < end_) {
    const auto b = static_cast<unsigned char>(*p_);
    // The name ends at a blank or control byte, a '>' or a '/'.
    if (b <= 32 || b == '>' || b == '/') break;
    ++p_;
  }
  if (p_ == end_) FailRead(kXmlOpenAtEnd);
  tag.name = std::string_view(name, static_cast<std::size_t>(p_ - name));
  if (tag.end) {
    if (*p_ != '>') FailRead(kXmlBadTag);
    ++p_;
    return tag;
  }
  switch (*p_) {
    case '>':
      ++p_;
      return tag;
    case '/':
      if (p_ + 1 == end_) FailRead(kXmlOpenAtEnd);
      if (p_[1] != '>') FailRead(kXmlBadTag);
      p_ += 2;
      tag.empty = true;
      return tag;
    case ' ': {
      // The tag ends at the first '>' after the name.
      const auto* close =
          static_cast<const char*>(std::memchr(p_, '>', static_cast<std::size_t>(end_ - p_)));
      if (!close) FailRead(kXmlOpenAtEnd);
      // A '/' just before the '>' marks a self-closing tag, and the attribute range stops before
      // it.
      tag.empty = close[-1] == '/';
      tag.attributes = p_;
      tag.attributesEnd = tag.empty ? close - 1 : close;
      p_ = close + 1;
      return tag;
    }
    default:
      FailRead(kXmlBadTag);  // a tab or a line break after the name
  }
}

std::string XmlCursor::Decoded(std::string_view raw) const {
  std::string text(raw.size(), '\0');
  // The buffer is trimmed to the length Unescape reports, then any zero bytes are removed.
  text.resize(Unescape(raw, utf8_, text.data()));
  std::erase(text, '\0');
  return text;
}

void XmlCursor::Open(const Tag& tag) {
  // A self-closing tag is complete in itself, so it takes no place on the stack.
  if (tag.empty) return;
  if (open_.size() == kMaxOpenElements) FailRead(kXmlTooDeep);
  open_.push_back(tag.name);
}

void XmlCursor::Close(const Tag& tag) {
  if (!tag.end) FailRead(kXmlElementOrder);
  // The end tag must name the innermost open element.
  if (open_.empty() || open_.back() != tag.name) FailRead(kXmlEndTagMismatch);
  open_.pop_back();
}

void XmlCursor::ExpectOpening(const Tag& tag, std::string_view name) {
  if (tag.end || tag.name != name) FailRead(kXmlElementOrder);
  // An empty FIELDS gets its own code, since it means there are no fields.
  if (tag.empty) FailRead(name == "FIELDS" ? kXmlNoFields : kXmlElementOrder);
  Open(tag);
}
