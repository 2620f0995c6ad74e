#pragma once

#include <cstdint>
#include <string>

#include "forms/data_browse.h"
#include "store/work_area.h"
#include "store/workspace.h"

namespace forms {

// The work area open under an alias as the rows of a data browse, in its active order. The work area
// is looked up by its alias on every call (the last one found is kept only while the workspace has
// opened and closed nothing since), so the tables may be closed and opened again under a browse;
// while the alias is not open a call throws StoreError.
class WorkAreaSource : public RowSource {
  public:
    explicit WorkAreaSource(std::string alias, const store::Workspace& workspace = store::workspace())
        : m_alias(std::move(alias)), m_workspace(workspace) {}

    void goTop() override { area().goTop(); }
    void goBottom() override { area().goBottom(); }
    void goTo(store::RecNo recno) override { area().goTo(recno); }
    void skip(long n) override { area().skip(n); }
    bool eof() const override { return area().eof(); }
    bool bof() const override { return area().bof(); }
    store::RecNo recNo() const override { return area().recNo(); }
    bool hidden() const override;
    void reread() override { area().refresh(); }
    // Character fields as stored; numbers trimmed; dates as dd/mm/yyyy.
    QString fieldText(std::string_view field) const override;
    store::RecNo sizeHint() const override { return area().recCount(); }
    double relativePosition() override { return area().relativePosition(); }
    void goRelative(double position) override { area().goRelative(position); }
    bool available() const override { return m_workspace.find(m_alias) != nullptr; }

    // The work area open under the alias now.
    store::WorkArea& area() const {
        if (m_found == nullptr || m_generation != m_workspace.generation()) {
            m_found = &m_workspace.get(m_alias);
            m_generation = m_workspace.generation();
        }
        return *m_found;
    }
    const std::string& alias() const { return m_alias; }

  private:
    std::string m_alias;
    const store::Workspace& m_workspace;
    mutable store::WorkArea* m_found = nullptr;
    mutable std::uint64_t m_generation = 0;
};

}  // namespace forms
