// Where Windows keeps the program's data: beside it, as the zip and the
// installer lay it out. Never in a share/ beside a bin/: beside a program in
// C:\bin, C:\share could be anyone's.
#include "platform.hpp"

std::vector<std::string> installed_data_folders(const std::string &program_folder) {
  return {program_folder + "data"};
}
