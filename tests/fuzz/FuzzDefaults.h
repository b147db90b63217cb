#pragma once
// The options every run of a tag fuzz binary starts from, before those on its command line (which
// win): inputs as large as a real tag with pictures (256 KB), so a cost that grows faster than the
// input shows, and a time limit per input that such an input trips.

#include <cstring>
#include <vector>

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
  static std::vector<char*> args;
  static char maxLen[] = "-max_len=262144";
  static char timeout[] = "-timeout=10";
  args.assign(*argv, *argv + 1);
  args.push_back(maxLen);
  args.push_back(timeout);
  args.insert(args.end(), *argv + 1, *argv + *argc);
  args.push_back(nullptr);
  *argc = int(args.size()) - 1;
  *argv = args.data();
  return 0;
}
