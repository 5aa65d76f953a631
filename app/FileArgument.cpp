/*
 * Reads the command line into one absolute CP932 path or a CP932 message saying why nothing opens.
 * ReadFileArgument(argc, argv) collects the arguments and the current folder, and the list form
 * checks them: options before "--" are refused, at most one name is taken, and a relative name is
 * joined to the folder.
 */
#include "app/FileArgument.h"

#include <unistd.h>

#include <cerrno>

#include "platform/CodePage.h"
#include "platform/MessageText.h"

namespace {

FileArgument Problem(std::string_view pattern, std::string_view name = {}) {
  return {std::nullopt, FormatText(Cp932(pattern), {name})};
}

std::optional<std::string> CurrentFolder() {
  // Starts at 4096 bytes and doubles while getcwd reports ERANGE (buffer too small); any other
  // error gives nullopt.
  std::string folder(4096, '\0');
  while (getcwd(folder.data(), folder.size()) == nullptr) {
    if (errno != ERANGE) return std::nullopt;
    folder.resize(folder.size() * 2);
  }
  // Cut at the terminating null getcwd wrote.
  folder.resize(folder.find('\0'));
  return folder;
}

}  // namespace

FileArgument ReadFileArgument(const std::vector<std::string_view>& arguments,
                              const std::optional<std::string>& currentFolder) {
  std::vector<std::string_view> names;
  bool optionsEnded = false;
  for (const std::string_view argument : arguments) {
    if (!optionsEnded && argument == "--") {
      optionsEnded = true;
    } else if (!optionsEnded && argument.starts_with('-')) {
      // Every name in the messages is shown in its CP932 form, as the status strip shows paths.
      return Problem(
          "オプション %s は使えません。\r\n開くデータファイルの名前だけを指定してください"
          "（- で始まる名前は -- のあとに書きます）。",
          cp932::FromSystemName(argument));
    } else {
      names.push_back(argument);
    }
  }
  // No name at all is a plain start: no path and no problem.
  if (names.empty()) return {};
  if (names.size() > 1) {
    return Problem(
        "一度に開けるデータファイルは 1 つです。\r\n1 つだけを指定して起動してください。");
  }
  const std::string_view name = names.front();
  if (name.empty()) return Problem("データファイルの名前が空です。");
  std::string path(name);
  if (!name.starts_with('/')) {
    if (!currentFolder) {
      return Problem(
          "現在のフォルダーがわからないため, %s を開けません。\r\n"
          "絶対パスで指定してください。",
          cp932::FromSystemName(name));
    }
    // A folder of "/" already ends in the slash: "/" and "a.log" give "/a.log", not "//a.log".
    path = *currentFolder + (currentFolder->ends_with('/') ? "" : "/") + path;
  }
  return {cp932::FromSystemName(path), {}};
}

FileArgument ReadFileArgument(int argc, char** argv) {
  std::vector<std::string_view> arguments;
  for (int i = 1; i < argc; ++i)
    arguments.emplace_back(argv[i]);
  return ReadFileArgument(arguments, CurrentFolder());
}
