#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "store/work_area.h"

namespace store {

// The program's work areas by alias (aliases match without regard to case).
class Workspace {
  public:
    // Opens path into a new work area under alias (replacing one of that alias). Gives nullptr
    // when the open is refused by another process's mode; throws StoreError otherwise.
    WorkArea* use(const std::string& alias, const std::string& path, OpenMode mode);
    WorkArea* find(const std::string& alias) const;
    WorkArea& get(const std::string& alias) const;  // throws StoreError when not open
    std::vector<WorkArea*> areas() const;           // every open one
    void close(const std::string& alias);
    void closeAll();

    // Changes whenever a work area is opened or closed through the workspace: a WorkArea* found
    // under the same generation is still the one open under its alias.
    std::uint64_t generation() const { return m_generation; }

  private:
    std::map<std::string, std::unique_ptr<WorkArea>> m_areas;
    std::uint64_t m_generation = 0;
};

// The program-wide workspace.
Workspace& workspace();

}  // namespace store
