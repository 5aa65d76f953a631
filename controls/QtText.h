#pragma once

#include <QString>

#include <optional>
#include <string>
#include <string_view>

// Text crosses between the program (CP932 bytes) and Qt (UTF-16) only here. Characters a
// path holds in escaped form (cp932::FromSystemName) are shown as the characters they stand for.
QString ToQt(std::string_view cp932);
// nullopt when the text holds a character that CP932 cannot write. Characters that input
// methods and other systems give in place of the code page's own (cp932::CodePageLookAlike)
// are taken as those.
std::optional<std::string> FromQt(const QString& text);
// A path Qt gives (a file chosen in a dialog): every path has a form, characters without a
// CP932 one escaped as cp932::FromSystemName escapes them.
std::string PathFromQt(const QString& path);
