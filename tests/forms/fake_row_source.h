#pragma once

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "forms/data_browse.h"

// In-memory rows with an xBase-like cursor over a name order, counting what the browse reads.
class FakeRowSource : public forms::RowSource {
  public:
    struct Record {
        QString name;
        QString phone;
        bool deleted = false;
    };

    explicit FakeRowSource(std::vector<Record> initial = {}) : records(std::move(initial)) {
        reindex();
        goTop();
        moves = 0;
    }

    void reindex() {
        order.resize(records.size());
        for (std::size_t i = 0; i < order.size(); ++i) {
            order[i] = static_cast<store::RecNo>(i + 1);
        }
        std::stable_sort(order.begin(), order.end(),
                         [this](store::RecNo a, store::RecNo b) { return rec(a).name < rec(b).name; });
        positionOf.assign(records.size() + 1, 0);
        for (std::size_t i = 0; i < order.size(); ++i) {
            positionOf[order[i]] = i;
        }
    }

    void goTop() override {
        ++moves;
        m_bof = false;
        placeAt(firstShownFrom(0, +1));
    }
    void goBottom() override {
        ++moves;
        m_bof = false;
        placeAt(order.empty() ? npos : firstShownFrom(static_cast<long>(order.size()) - 1, -1));
    }
    void goTo(store::RecNo recno) override {
        ++moves;
        m_bof = false;
        m_eof = recno < 1 || recno > records.size();
        m_cur = m_eof ? static_cast<store::RecNo>(records.size() + 1) : recno;
    }
    void skip(long n) override {
        ++moves;
        m_bof = false;
        const int dir = n >= 0 ? 1 : -1;
        for (long i = 0; i < std::labs(n); ++i) {
            long from = m_eof ? static_cast<long>(order.size()) : static_cast<long>(positionOf[m_cur]);
            const long p = firstShownFrom(from + dir, dir);
            if (p == npos) {
                if (dir > 0) {
                    placeAt(npos);
                } else {
                    m_bof = true;
                    if (m_eof) {
                        placeAt(firstShownFrom(0, +1));
                    }
                }
                return;
            }
            placeAt(p);
        }
    }
    bool eof() const override { return m_eof; }
    bool bof() const override { return m_bof; }
    store::RecNo recNo() const override { return m_cur; }
    bool hidden() const override { return !m_eof && hideDeleted && rec(m_cur).deleted; }
    void reread() override { ++rereads; }
    QString fieldText(std::string_view field) const override {
        ++reads;
        if (m_eof) {
            return {};
        }
        return field == "NOME" ? rec(m_cur).name : rec(m_cur).phone;
    }
    store::RecNo sizeHint() const override { return static_cast<store::RecNo>(records.size()); }
    double relativePosition() override {
        if (m_eof || order.size() < 2) {
            return m_eof ? 1.0 : 0.0;
        }
        return static_cast<double>(positionOf[m_cur]) / static_cast<double>(order.size() - 1);
    }
    void goRelative(double position) override {
        ++moves;
        m_bof = false;
        if (order.empty()) {
            placeAt(npos);
            return;
        }
        const auto p = std::lround(position * static_cast<double>(order.size() - 1));
        placeAt(firstShownFrom(p, +1));
    }

    // Record number at a place of the name order.
    store::RecNo at(std::size_t place) const { return order.at(place); }
    const QString& name(store::RecNo recno) const { return rec(recno).name; }

    std::vector<Record> records;
    std::vector<store::RecNo> order;
    std::vector<std::size_t> positionOf;
    bool hideDeleted = true;
    mutable long reads = 0;
    long moves = 0;
    long rereads = 0;

  private:
    static constexpr long npos = -1;

    const Record& rec(store::RecNo r) const { return records.at(r - 1); }

    long firstShownFrom(long p, int dir) const {
        for (; p >= 0 && p < static_cast<long>(order.size()); p += dir) {
            if (!(hideDeleted && rec(order[static_cast<std::size_t>(p)]).deleted)) {
                return p;
            }
        }
        return npos;
    }
    void placeAt(long p) {
        m_eof = p == npos;
        m_cur = m_eof ? static_cast<store::RecNo>(records.size() + 1) : order[static_cast<std::size_t>(p)];
    }

    store::RecNo m_cur = 1;
    bool m_eof = true;
    bool m_bof = false;
};

// Records "NAME00001".. in record order, with their names in reverse so the name order differs.
inline std::vector<FakeRowSource::Record> makeRecords(int count) {
    std::vector<FakeRowSource::Record> out;
    out.reserve(static_cast<std::size_t>(count));
    for (int i = 0; i < count; ++i) {
        out.push_back({QStringLiteral("NAME%1").arg(count - i, 6, 10, QLatin1Char('0')),
                       QStringLiteral("555-%1").arg(i + 1), false});
    }
    return out;
}
