#pragma once
// The baseline of every folder walk: readdir over the tree, no stat (the entries' own types),
// every name ending in ".mp3" without regard to case kept with its path.

#include <dirent.h>
#include <strings.h>

#include <cstring>
#include <string>
#include <vector>

namespace bench {

inline void bareWalk(const std::string& folder, std::vector<std::string>& found) {
  found.clear();
  std::vector<std::string> pending{folder};
  while (!pending.empty()) {
    const std::string dir = pending.back();
    pending.pop_back();
    DIR* d = opendir(dir.c_str());
    if (!d) continue;
    while (const dirent* e = readdir(d)) {
      if (e->d_name[0] == '.') continue;
      std::string entry = dir + (dir.back() == '/' ? "" : "/") + e->d_name;
      if (e->d_type == DT_DIR) {
        pending.push_back(std::move(entry));
      } else if (e->d_type == DT_REG) {
        const size_t n = std::strlen(e->d_name);
        if (n > 4 && strcasecmp(e->d_name + n - 4, ".mp3") == 0) found.push_back(std::move(entry));
      }
    }
    closedir(d);
  }
}

}  // namespace bench
