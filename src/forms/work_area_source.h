#pragma once

#include "forms/data_browse.h"
#include "store/work_area.h"

namespace forms {

// A work area as the rows of a data browse, in its active order.
class WorkAreaSource : public RowSource {
  public:
    explicit WorkAreaSource(store::WorkArea& area) : m_area(area) {}

    void goTop() override { m_area.goTop(); }
    void goBottom() override { m_area.goBottom(); }
    void goTo(store::RecNo recno) override { m_area.goTo(recno); }
    void skip(long n) override { m_area.skip(n); }
    bool eof() const override { return m_area.eof(); }
    bool bof() const override { return m_area.bof(); }
    store::RecNo recNo() const override { return m_area.recNo(); }
    bool hidden() const override;
    void reread() override { m_area.refresh(); }
    // Character fields as stored; numbers trimmed; dates as dd/mm/yyyy.
    QString fieldText(std::string_view field) const override;
    store::RecNo sizeHint() const override { return m_area.recCount(); }
    double relativePosition() override { return m_area.relativePosition(); }
    void goRelative(double position) override { m_area.goRelative(position); }

    store::WorkArea& area() const { return m_area; }

  private:
    store::WorkArea& m_area;
};

}  // namespace forms
