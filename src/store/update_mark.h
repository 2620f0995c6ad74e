#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "store/os_file.h"
#include "store/types.h"

namespace store {

// The file of update marks beside an index (its name plus ".marks"; other xBase programs ignore
// it). Every process that writes the index owns one slot of it, held by a byte-range lock, and marks
// there the record whose keys it is changing before its first write and clears the mark after its
// last. A marked slot that nobody holds was left by a writer that ended mid-update. The file is made
// on the first write, so an index that is only read leaves nothing beside it.
class UpdateMark {
  public:
    enum class State : std::uint32_t { Clean = 0, Changing = 1, Appended = 2 };
    struct Left {
        State state;
        RecNo recno;
    };
    struct Survey {
        std::vector<Left> left;          // marks of writers that ended mid-update
        bool othersWriting = false;      // a live writer has a change under way
        std::vector<std::size_t> slots;  // the left slots, to clear once repaired
    };

    static std::string pathFor(const std::string& indexPath) { return indexPath + ".marks"; }

    void open(const std::string& indexPath);  // nothing is created yet
    void close();

    // The marks other writers left; run under the index's write lock. Nothing when no file exists.
    Survey survey();
    void clearLeft(const Survey& s);

    // Marks a change of `recno`'s keys (Appended: a blank record whose keys come later).
    void set(State state, RecNo recno);
    void clear();
    State state() const { return m_state; }

  private:
    bool openFile(bool create);
    void claim();
    void writeSlot(std::size_t slot, State state, RecNo recno);

    std::string m_path;
    OsFile m_file;
    bool m_claimed = false;
    std::size_t m_slot = 0;
    State m_state = State::Clean;
    RecNo m_recno = 0;
};

}  // namespace store
