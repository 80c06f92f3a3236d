// Where a Linux install keeps the program's data: in its tree's share/ when
// the program is in the tree's bin/, or beside the program.
#include "platform.hpp"

std::vector<std::string> installed_data_folders(const std::string &program_folder) {
  std::vector<std::string> folders;
  if (program_folder.ends_with("/bin/")) {
    folders.push_back(program_folder + "../share/main_windows/data");
  }
  folders.push_back(program_folder + "data");
  return folders;
}
