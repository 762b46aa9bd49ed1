#include "os/memory.h"

#include <gtest/gtest.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cstddef>
#include <vector>

namespace vimo {
namespace {

TEST(LargeBlock, TouchMakesThePagesThatBeginInTheRangeResidentAndZero) {
  const auto page = static_cast<size_t>(sysconf(_SC_PAGESIZE));
  const size_t size = 10 * page + 100;
  struct Case {
    size_t offset, length;
  };
  // Whole pages, a range inside one page, ranges that begin and end inside
  // pages, one that runs past the block's end, the whole block.
  for (const Case c : {Case{0, 0}, Case{0, 1}, Case{1, page}, Case{2 * page, 3 * page},
                       Case{page + 1, page - 2}, Case{9 * page + 1, 10 * page}, Case{0, size}}) {
    SCOPED_TRACE(testing::Message() << c.offset << " " << c.length);
    LargeBlock block;
    ASSERT_TRUE(block.Allocate(size));
    block.Touch(c.offset, c.length);
    std::vector<unsigned char> resident((size + page - 1) / page);
    ASSERT_EQ(mincore(block.data(), size, resident.data()), 0);
    for (size_t p = 0; p < resident.size(); ++p) {
      const size_t begins = p * page;
      if (begins >= c.offset && begins < c.offset + c.length) {
        EXPECT_TRUE(resident[p] & 1) << p;
      }
    }
    const auto* bytes = static_cast<const unsigned char*>(block.data());
    size_t nonzero = 0;
    for (size_t i = 0; i < size; ++i) nonzero += bytes[i] != 0;
    EXPECT_EQ(nonzero, 0u);
  }
}

}  // namespace
}  // namespace vimo
