// tumbledash: the game. Until the window and the scenes exist this program only prepares its data folder
// and says that the game is not playable yet.
#include <cstdio>
#include <cstring>
#include <string>

#include "platform/engine/data_dir.h"

int main(int argc, char** argv) {
  std::filesystem::path data = td::defaultDataDir();
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--data") == 0 && i + 1 < argc) data = argv[++i];
    else if (std::strcmp(argv[i], "--help") == 0) {
      std::printf("usage: tumbledash [--data DIR]\n");
      return 0;
    }
  }
  std::string error;
  if (!td::ensureDataDir(data, &error)) {
    std::fprintf(stderr, "%s\n", error.c_str());
    return 1;
  }
  std::printf("Tumbledash: data folder %s\nThe game window is not playable yet in this build.\n", data.c_str());
  return 0;
}
