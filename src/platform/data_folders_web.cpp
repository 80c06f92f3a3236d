// A page has no folder of its own: its data/ is where it starts.
#include "platform.hpp"

std::vector<std::string> installed_data_folders(const std::string & /*program_folder*/) { return {}; }
