/*
 * Finds how a device is mounted and whether that mount is known to keep locks from other machines.
 * ReadMountInfo fetches the kernel's mount table as text, FindMount picks a device's entry from
 * such text, and MountSharingProblem turns an entry's type and options into a line of advice,
 * empty when it knows no objection.
 */
#include "os/mount_info.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <vector>

namespace vimo {
namespace {

std::vector<std::string_view> Split(std::string_view text, char by) {
  std::vector<std::string_view> parts;
  size_t start = 0;
  for (;;) {
    const size_t end = text.find(by, start);
    // At the last part `end` is npos, and substr clamps the huge count to the end of the text.
    // Empty text gives one empty part.
    parts.push_back(text.substr(start, end - start));
    if (end == std::string_view::npos) return parts;
    start = end + 1;
  }
}

// Whether the comma-separated `options` hold `option` alone, or `option`
// with a value (`*value`, when asked).
bool HasOption(std::string_view options, std::string_view option,
               std::string_view* value = nullptr) {
  for (const std::string_view o : Split(options, ',')) {
    if (o == option) {
      if (value) *value = {};
      return true;
    }
    // The "=" must follow directly, so a longer option that merely begins with the same letters
    // does not match.
    if (o.size() > option.size() && o.starts_with(option) && o[option.size()] == '=') {
      if (value) *value = o.substr(option.size() + 1);
      return true;
    }
  }
  return false;
}

bool ParseNumber(std::string_view text, unsigned* n) {
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), *n);
  // The whole text must be digits: "12x" would otherwise pass as 12.
  return error == std::errc() && end == text.data() + text.size();
}

}  // namespace

std::optional<MountEntry> FindMount(std::string_view mountinfo, unsigned major, unsigned minor) {
  std::optional<MountEntry> found;
  for (const std::string_view line : Split(mountinfo, '\n')) {
    // ID PARENT MAJOR:MINOR ROOT POINT OPTIONS [OPTIONAL...] - TYPE SOURCE SUPER
    std::vector<std::string_view> fields = Split(line, ' ');
    // Six fixed fields, the "-" and three after it make 10, the least a full line has.
    if (fields.size() < 10) continue;
    const std::vector<std::string_view> device = Split(fields[2], ':');
    unsigned got_major = 0, got_minor = 0;
    if (device.size() != 2 || !ParseNumber(device[0], &got_major) ||
        !ParseNumber(device[1], &got_minor) || got_major != major || got_minor != minor)
      continue;
    // The optional fields start at index 6 and vary in number, so the "-" has to be searched for.
    size_t dash = 6;
    while (dash < fields.size() && fields[dash] != "-") ++dash;
    if (dash + 2 >= fields.size()) continue;  // no type and source after the "-"
    MountEntry entry;
    entry.type = fields[dash + 1];
    entry.mount_options = fields[5];
    if (dash + 3 < fields.size()) entry.super_options = fields[dash + 3];
    // No break here: when several lines name the device, the last one wins.
    found = std::move(entry);
  }
  return found;
}

std::string MountSharingProblem(const MountEntry& mount) {
  // The super options are asked first, so their value is used when both lists hold the option.
  const auto has = [&](std::string_view option, std::string_view* value = nullptr) {
    return HasOption(mount.super_options, option, value) ||
           HasOption(mount.mount_options, option, value);
  };
  if (mount.type == "fuse.sshfs")
    return "sshfs deler ingen låse mellem maskiner: brug NFS, SMB eller GlusterFS";
  if (mount.type == "nfs" || mount.type == "nfs4") {
    std::string_view local;
    if (has("nolock")) return "NFS uden fælles låse: montér uden nolock (se man vimo)";
    if (has("local_lock", &local) && local != "none")
      return "NFS med lokale låse: montér med local_lock=none (se man vimo)";
  }
  if ((mount.type == "cifs" || mount.type == "smb3") && has("nobrl"))
    return "SMB uden fælles låse: montér uden nobrl (se man vimo)";
  return {};
}

std::string ReadMountInfo() {
  const int fd = ::open("/proc/self/mountinfo", O_RDONLY | O_CLOEXEC);
  if (fd < 0) return {};
  std::string text;
  char buffer[16384];
  for (;;) {
    const ssize_t r = ::read(fd, buffer, sizeof buffer);
    if (r < 0 && errno == EINTR) continue;
    // End of file and a failed read both end the loop, keeping what was read so far.
    if (r <= 0) break;
    text.append(buffer, static_cast<size_t>(r));
  }
  ::close(fd);
  return text;
}

}  // namespace vimo
