#pragma once
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

namespace rdserver {

class Db;

// The database at `path`, opened once PRAGMA integrity_check finds it sound. Damage confined to indexes that
// cannot be read is repaired: every table is read whole into a fresh copy, which must agree with each index
// that can still be read, the damaged file is copied aside as "<path>.damaged-<UTC date>" and the copy takes
// its place in one transaction; `tell` hears what was found and done. Any other damage (a table, the file's
// header, an index that disagrees with its table) throws std::runtime_error "<path>: <the damage>", and the
// file is left as it was. `now` is the Unix time that dates the copy aside.
std::unique_ptr<Db> openChecked(const std::string& path, int64_t now,
                                const std::function<void(const std::string&)>& tell);

}  // namespace rdserver
