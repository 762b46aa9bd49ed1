// Another program that holds an fcntl lock on a file, for the end-to-end
// tests: lock_holder FILE shared|exclusive OFFSET LENGTH READY RELEASE.
// Takes the lock (an open-file-description lock, as vimo's own; a shared
// one on a descriptor opened for reading only), creates the file READY,
// and holds the lock until the file RELEASE exists (at most a minute).
// Exits 1 when the lock cannot be taken at once.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

int main(int argc, char** argv) {
  if (argc != 7) {
    std::fputs("usage: lock_holder FILE shared|exclusive OFFSET LENGTH READY RELEASE\n", stderr);
    return 2;
  }
  const bool exclusive = std::strcmp(argv[2], "exclusive") == 0;
  const int fd = open(argv[1], exclusive ? O_RDWR : O_RDONLY);
  if (fd < 0) {
    std::perror(argv[1]);
    return 1;
  }
  struct flock lock = {};
  lock.l_type = exclusive ? F_WRLCK : F_RDLCK;
  lock.l_whence = SEEK_SET;
  lock.l_start = std::atoll(argv[3]);
  lock.l_len = std::atoll(argv[4]);
  if (fcntl(fd, F_OFD_SETLK, &lock) != 0) {
    std::perror("lock");
    return 1;
  }
  const int ready = open(argv[5], O_WRONLY | O_CREAT, 0644);
  if (ready < 0) return 1;
  close(ready);
  struct stat st;
  for (int i = 0; i < 60 * 50 && stat(argv[6], &st) != 0; ++i) usleep(20000);
  return 0;
}
