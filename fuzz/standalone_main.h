// The main of a fuzz target built without libFuzzer: runs the target once
// over each file named on the command line.
#ifndef VIMO_FUZZ_STANDALONE_MAIN_H_
#define VIMO_FUZZ_STANDALONE_MAIN_H_

#ifdef VIMO_FUZZ_STANDALONE
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size);

int main(int argc, char** argv) {
  for (int i = 1; i < argc; ++i) {
    std::ifstream in(argv[i], std::ios::binary);
    if (!in) {
      std::fprintf(stderr, "cannot read %s\n", argv[i]);
      return 1;
    }
    const std::vector<uint8_t> input{std::istreambuf_iterator<char>(in), {}};
    LLVMFuzzerTestOneInput(input.data(), input.size());
  }
  std::printf("%d inputs run\n", argc - 1);
  return 0;
}
#endif

#endif  // VIMO_FUZZ_STANDALONE_MAIN_H_
